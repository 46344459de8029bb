// The one file that compiles toml++ (header-only, as Debian ships it).
// Without exceptions, a syntax error comes back as a value that holds its
// line and column, and nothing is thrown through the reader.
#define TOML_EXCEPTIONS 0
// Reals through std::from_chars, not the stringstream toml++ takes on GCC and
// Clang: a stream swallows a failed allocation, and toml++ then calls the
// real "could not be interpreted" instead of the run ending with the memory
// report (the fault tests fail every allocation in turn).
#define TOML_FLOAT_CHARCONV 1
// These settings act while the header is being compiled, so they have to stand above its include.
#define TOML_HEADER_ONLY 1
#define TOML_ENABLE_FORMATTERS 0
#define TOML_ENABLE_WINDOWS_COMPAT 0
#include <toml++/toml.h>

#include "brief/document.h"

#include <initializer_list>

#include "hallmodel/text.h"

namespace brief::detail {
namespace {

using hall::cat;

constexpr std::string_view one_table_per_material = "write [[material]] before each material of the catalogue";

int line_of(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

// Walks the parsed TOML tree and copies it into a Document, checking shape only: which keys exist
// and which kind of value each holds. Ranges and counts are left to Checks. Each refusal throws,
// so the first fault ends the read, and the code after a refused null pointer may dereference it.
class Reader {
 public:
  Reader(std::string_view text, const Messages& messages) : text_(text), messages_(messages) {
    std::size_t start = 0;
    for (;;) {
      line_starts_.push_back(start);
      const std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  }

  Document read() {
    // The nodes live in this local result, and the references passed to the helpers point into it.
    // The Document takes copies, so it can outlive the tree.
    toml::parse_result parsed = toml::parse(text_);
    if (!parsed) {
      const toml::parse_error& error = parsed.error();
      const int line = static_cast<int>(error.source().begin.line);
      std::string reason(error.description());
      // A lone [material] header may only clash with a later line, which is the one the parser
      // reports. The hint adds the header's own line, and only when the parser's reason mentions
      // 'material', so unrelated syntax errors stay as they are.
      if (const int header = single_material_header(); header > 0 && reason.find("'material'") != std::string::npos)
        reason += cat("; line ", header, " has [material]: ", one_table_per_material);
      messages_.refuse_text(line, static_cast<int>(error.source().begin.column), reason);
    }
    const toml::table& root = parsed.table();
    // Runs before the required keys are fetched, so a misspelt "band" is reported as an unknown
    // key at its own line rather than as "bands" missing with no line.
    only_keys(root, "", {"bands", "score_bands", "target", "material"},
              "a brief holds bands, score_bands, [target] and [[material]]");
    Document document;
    document.bands = list_of_numbers(required(root, 0, "", "bands"), "bands");
    document.score_bands = list_of_numbers(required(root, 0, "", "score_bands"), "score_bands");
    read_target(required(root, 0, "", "target"), document);
    if (const toml::node* catalogue = root.get("material")) read_catalogue(*catalogue, document);
    return document;
  }

 private:
  void read_target(const toml::node& node, Document& document) const {
    const toml::table* target = node.as_table();
    if (target == nullptr) messages_.refuse(line_of(node), "target", "is a table ([target]) of time and tolerance");
    only_keys(*target, "target.", {"time", "tolerance"}, "[target] holds time and tolerance");
    // A missing key has no position of its own, so the refusal points at the line of the [target]
    // table.
    document.time = numbers(required(*target, line_of(*target), "target.", "time"), "target.time");
    document.tolerance = numbers(required(*target, line_of(*target), "target.", "tolerance"), "target.tolerance");
  }

  void read_catalogue(const toml::node& node, Document& document) const {
    const toml::array* catalogue = node.as_array();
    if (catalogue == nullptr)
      messages_.refuse(line_of(node), "material",
                       node.is_table() ? cat("[material] is one table; ", one_table_per_material)
                                       : std::string("is a list of tables ([[material]])"));
    // Set even for an empty list: material = [] then reaches Checks with a count of 0 and is
    // refused there, instead of silently taking the default catalogue.
    document.has_catalogue = true;
    document.catalogue_line = line_of(node);
    int count = 0;
    for (const toml::node& item : *catalogue) {
      // Counts from 1, as Checks does, so both stages give a material the same key in their
      // messages.
      const std::string key = cat("material[", ++count, "]");
      const toml::table* material = item.as_table();
      if (material == nullptr) messages_.refuse(line_of(item), key, "is a table ([[material]]) of name and alpha");
      document.materials.push_back(read_material(*material, key));
    }
  }

  MaterialEntry read_material(const toml::table& material, const std::string& key) const {
    const std::string prefix = key + '.';
    only_keys(material, prefix, {"name", "alpha", "use"}, "a material holds name and alpha, or use and an optional name");
    MaterialEntry entry;
    entry.line = line_of(material);
    if (const toml::node* use = material.get("use")) {
      if (const toml::node* alpha = material.get("alpha"))
        messages_.refuse(line_of(*alpha), prefix + "alpha",
                         "a material takes its coefficients from use or from alpha, not both");
      // With use, the name may stay unset; has_name then tells Checks to take the library's name.
      // The alpha list stays empty, since the coefficients come from the library.
      entry.has_use = true;
      entry.use = text(*use, prefix + "use");
      if (const toml::node* name = material.get("name")) {
        entry.has_name = true;
        entry.name = text(*name, prefix + "name");
      }
      return entry;
    }
    entry.has_name = true;
    entry.name = text(required(material, entry.line, prefix, "name"), prefix + "name");
    entry.alpha = list_of_numbers(required(material, entry.line, prefix, "alpha"), prefix + "alpha");
    return entry;
  }

  Text text(const toml::node& node, const std::string& key) const {
    const auto* value = node.as_string();
    if (value == nullptr) messages_.refuse(line_of(node), key, cat(written(node), " is not a string"));
    return {line_of(node), value->get()};
  }

  void only_keys(const toml::table& table, std::string_view prefix, std::initializer_list<std::string_view> known,
                 std::string_view holds) const {
    for (const auto& [key, value] : table) {
      bool found = false;
      for (const std::string_view name : known) found = found || key.str() == name;
      if (!found)
        messages_.refuse(static_cast<int>(key.source().begin.line), cat(prefix, quoted_key(key.str())),
                         cat("unknown key; ", holds));
    }
  }

  // The first line (from 1) that is the header `[material]`, as written for
  // `[[material]]` (spaces and a comment allowed); 0 where none is.
  int single_material_header() const {
    for (std::size_t line = 0; line < line_starts_.size(); ++line) {
      const std::size_t start = line_starts_[line];
      // On a last line without a newline find returns npos, and the min cuts it to the end of the
      // text.
      std::string_view text = text_.substr(start, std::min(text_.find('\n', start), text_.size()) - start);
      text = text.substr(0, text.find('#'));
      std::string bare;
      // Drops blanks anywhere in the line, so "[ material ]  # walls" matches, while
      // "[[material]]" keeps its double brackets and does not.
      for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\r') bare += c;
      if (bare == "[material]") return static_cast<int>(line) + 1;
    }
    return 0;
  }

  // A key as the message shows it: bare if it could be written bare.
  static std::string quoted_key(std::string_view key) {
    // An empty key starts as not bare, so it is shown in quotes instead of vanishing from the
    // message.
    bool bare = !key.empty();
    for (const char c : key)
      bare = bare && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_');
    return bare ? std::string(key) : quoted(key);
  }

  const toml::node& required(const toml::table& table, int table_line, std::string_view prefix,
                             std::string_view key) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) messages_.refuse(table_line, cat(prefix, key), "missing");
    return *node;
  }

  Numbers list_of_numbers(const toml::node& node, const std::string& key) const {
    // Refuses the single number that numbers() would accept: bands = 500 stops here, while
    // target.time = 1.2 goes straight to numbers() and stands for every band.
    if (!node.is_array()) messages_.refuse(line_of(node), key, cat(written(node), " is not a list of numbers"));
    return numbers(node, key);
  }

  // One number, or a list of numbers.
  Numbers numbers(const toml::node& node, const std::string& key) const {
    Numbers out;
    out.line = line_of(node);
    // The list flag records how the value was written. Without it there is exactly one item, which
    // Checks relies on when it repeats the first; a list may be empty, and its length is judged
    // there. A nested list is refused by number().
    if (const toml::array* list = node.as_array()) {
      out.list = true;
      for (const toml::node& item : *list) out.items.push_back(number(item, key));
    } else {
      out.items.push_back(number(node, key));
    }
    return out;
  }

  Number number(const toml::node& node, const std::string& key) const {
    Number out;
    out.line = line_of(node);
    out.written = written(node);
    // Integers and reals are kept apart because a band must be written as an integer: 500 passes
    // as a band, 500.0 does not, though either will do as a time.
    if (const auto* integer = node.as_integer()) {
      out.integer = true;
      out.integer_value = integer->get();
    } else if (const auto* real = node.as_floating_point()) {
      out.real_value = real->get();
    } else {
      messages_.refuse(out.line, key, cat(out.written, " is not a number"));
    }
    return out;
  }

  // The value as the brief writes it, from its first line (a value over
  // several lines ends there with "...").
  std::string written(const toml::node& node) const {
    const toml::source_region& where = node.source();
    const auto line = static_cast<std::size_t>(where.begin.line);
    if (line == 0 || line > line_starts_.size()) return "the value";
    const std::size_t start = line_starts_[line - 1];
    const std::size_t line_end = std::min(text_.find('\n', start), text_.size());
    std::string_view text = text_.substr(start, line_end - start);
    // Columns count from 1, offsets from 0. In "time = 1.2" a value from column 8 to column 11
    // gives offsets 7 and 10, hence "1.2". Clamping to the line's length keeps substr from
    // throwing, and works because a column is one byte in ASCII text.
    const auto first = std::min(static_cast<std::size_t>(where.begin.column) - 1, text.size());
    if (where.end.line == where.begin.line) {
      const auto last = std::min(static_cast<std::size_t>(where.end.column) - 1, text.size());
      return std::string(text.substr(first, last > first ? last - first : 0));
    }
    std::string_view shown = text.substr(first);
    while (!shown.empty() && (shown.back() == '\r' || shown.back() == ' ' || shown.back() == '\t')) shown.remove_suffix(1);
    return cat(shown, "...");
  }

  // A view only: the caller's text must outlive the Reader, and the offsets in line_starts_ refer
  // to it.
  std::string_view text_;
  const Messages& messages_;
  std::vector<std::size_t> line_starts_;
};

}  // namespace

Document read_document(std::string_view text, const Messages& messages) { return Reader(text, messages).read(); }

}  // namespace brief::detail
