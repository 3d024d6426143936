# Helpers shared by the benchmark scripts of bench/ (sourced).

# calc EXPR: the value of an arithmetic expression, 6 decimals.
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }

# median VALUES...: the middle one (the upper of the two middle ones).
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }

# records DESIGN.DAT: the records of a design file; a record takes one line
# per six layers (layer count in columns 111-120).
records() {
  awk '{ if (skip > 0) { skip--; next } n++; skip = int((substr($0,111,10)+0-1)/6) } END { print n }' "$1"
}
