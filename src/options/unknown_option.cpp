// Unknown options and the options they most likely mean.
#include "options/unknown_option.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <vector>

namespace lysim {
namespace {

std::string lower(std::string_view s) {
  std::string t(s);
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

// Edits (a letter put in, left out, changed, or two neighbours swapped)
// that turn `a` into `b`: the optimal string alignment distance.
std::size_t edits(const std::string& a, const std::string& b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// "--cell=all" -> "cell"; "-x" -> "x".
std::string_view option_name(std::string_view arg) {
  arg = arg.substr(0, arg.find('='));
  while (!arg.empty() && arg.front() == '-') arg.remove_prefix(1);
  return arg;
}

bool written_as_option(const std::string& arg) {
  return arg.size() > 1 && arg.front() == '-' && arg != "--";
}

}  // namespace

std::string nearest_options(const CLI::App& app, std::string_view typed) {
  const std::string name = lower(option_name(typed));
  if (name.empty()) return {};
  // A few edits for a name of some length; a beginning of one name counts
  // as nearest of all.
  const std::size_t limit = name.size() <= 3 ? 1 : 2;
  std::size_t best = limit + 1;
  std::vector<std::string> nearest;
  for (const CLI::Option* o : app.get_options()) {
    if (o->get_group().empty()) continue;  // not shown in the help
    for (const std::string& l : o->get_lnames()) {
      const std::size_t d = name.size() >= 3 && l.starts_with(name) ? 0 : edits(name, lower(l));
      if (d > best) continue;
      if (d < best) nearest.clear();
      best = d;
      nearest.push_back("--" + l);
    }
  }
  std::string text;
  for (std::size_t i = 0; i < nearest.size(); ++i)
    text += (i == 0 ? "" : i + 1 == nearest.size() ? " or " : ", ") + nearest[i];
  return text;
}

std::string unknown_option_problem(const CLI::App& app) {
  for (const std::string& arg : app.remaining()) {
    if (!written_as_option(arg)) continue;
    const std::string_view shown = std::string_view(arg).substr(0, arg.find('='));
    const std::string meant = nearest_options(app, arg);
    return "unknown option '" + std::string(shown) + "'" +
           (meant.empty() ? std::string() : " (did you mean " + meant + "?)");
  }
  return {};
}

}  // namespace lysim
