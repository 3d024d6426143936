"""The xarray lines of README.md and docs/maps.md, run as written in the
folder of a run of the Seattle example with --maps --maps-monthly --crs.

    doc_examples.py LYSIM SOURCE_DIR

Exit 77 (skipped) when Python has no xarray."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

try:
    import xarray  # noqa: F401
    import matplotlib
except ImportError:
    print("xarray or matplotlib missing: skipped")
    sys.exit(77)
matplotlib.use("Agg")

lysim, source = sys.argv[1], sys.argv[2]
with tempfile.TemporaryDirectory() as work:
    for name in os.listdir(os.path.join(source, "examples", "seattle")):
        shutil.copy(os.path.join(source, "examples", "seattle", name), work)
    subprocess.run([lysim, "--yes", "--cells", "all", "--quiet", work, "--maps", "--maps-monthly",
                    "--crs", "EPSG:32610"], check=True, stdout=subprocess.DEVNULL)
    os.chdir(work)
    blocks = 0
    for guide in ("README.md", os.path.join("docs", "maps.md")):
        text = open(os.path.join(source, guide), encoding="utf-8").read()
        for block in re.findall(r"```python\n(.*?)```", text, re.S):
            blocks += 1
            try:
                exec(compile(block, guide, "exec"), {})
            except Exception as e:  # the block as it stands in the guide
                print(f"{guide}: the block\n{block}fails: {type(e).__name__}: {e}")
                sys.exit(1)
    print(f"{blocks} blocks of xarray lines ran")
    sys.exit(0 if blocks >= 3 else 1)
