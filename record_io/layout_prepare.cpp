// Parsing a layout string once, before the first item of its statement.
#include "record_io/layout_prepare.h"

namespace rio::detail {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// One forward pass over the string: pos_ only grows, and the first rule broken ends the parse with
// its reason in why_. Elements found before a failure stay in out_, so its contents count only
// when parse() returns true.
class LayoutParser {
 public:
  LayoutParser(std::string_view s, Layout& out, Message& why) : s_(s), out_(out), why_(why) {}

  // Only the counters are reset; entries past count and text_length may be left from an earlier
  // layout. "()" is accepted and gives no elements.
  bool parse() {
    out_.count = 0;
    out_.text_length = 0;
    out_.has_data = false;
    skip_blanks();
    if (at_end() || s_[pos_] != '(') return fail("does not begin with \"(\"");
    ++pos_;
    // What came last decides what may follow: an element needs a comma (or
    // a slash) before it, a comma needs an element before it.
    enum class Last { start, element, comma, slash } last = Last::start;
    for (;;) {
      skip_blanks();
      if (at_end()) return fail("has no closing parenthesis");
      char c = s_[pos_];
      if (c == ')') {
        if (last == Last::comma) return fail("has a comma with no element after it");
        return true;  // what follows the closing parenthesis is not part of the layout
      }
      if (c == ',') {
        // A comma straight after a slash passes, so "(I5/,A)" is accepted, as is "(I5,/A)".
        if (last == Last::start || last == Last::comma) return fail("has a comma with no element before it");
        ++pos_;
        last = Last::comma;
        continue;
      }
      // The slash is an element and a separator at once: it needs no comma on either side, and two
      // in a row give two elements.
      if (c == '/') {
        ++pos_;
        if (!add(LayoutElement{Edit::slash})) return false;
        last = Last::slash;
        continue;
      }
      if (last == Last::element) return fail("lacks a comma between two elements");
      if (!element()) return false;
      last = Last::element;
    }
  }

 private:
  bool at_end() const { return pos_ >= s_.size(); }
  void skip_blanks() {
    while (!at_end() && s_[pos_] == ' ') ++pos_;
  }

  bool fail(std::string_view reason) {
    why_.add("layout ").quoted(s_).add(" ").add(reason);
    return false;
  }

  // A repeated element such as 3I5 takes one slot, while every slash takes its own. Text and
  // slashes leave has_data alone, so it tells whether the layout has an I, E or A to receive an
  // item.
  bool add(const LayoutElement& e) {
    if (out_.count == max_layout_elements) return fail("has too many elements");
    out_.elements[out_.count++] = e;
    if (e.edit != Edit::text && e.edit != Edit::slash) out_.has_data = true;
    return true;
  }

  // An unsigned number, blanks between its digits ignored; -1 when there is
  // none, `limit` + 1 when it is larger than `limit`.
  int number(int limit) {
    skip_blanks();
    if (at_end() || !is_digit(s_[pos_])) return -1;
    int value = 0;
    while (!at_end() && (is_digit(s_[pos_]) || s_[pos_] == ' ')) {
      // Digits stop being added once the value is past the limit, so a long run of them cannot
      // overflow the int. With a limit of 20, "12345" stays at 123 and comes back as 21. As blanks
      // are skipped, "I5 3" has the width 53.
      if (s_[pos_] != ' ') value = value > limit ? value : value * 10 + (s_[pos_] - '0');
      ++pos_;
    }
    return value > limit ? limit + 1 : value;
  }

  // Called with pos_ on a character that is not a blank, comma, slash or closing parenthesis, so
  // the first read needs no end check.
  bool element() {
    if (s_[pos_] == '\'') return quoted_text();
    int repeat = 1;
    bool counted = is_digit(s_[pos_]);
    if (counted) {
      repeat = number(max_field_width);
      if (repeat == 0) return fail("has a repeat count of zero");
      if (repeat > max_field_width) return fail("has a repeat count that is too large");
      skip_blanks();
      // The count may have used up the string, as in "(3", and the letter is read next.
      if (at_end()) return fail("has no closing parenthesis");
    }
    LayoutElement e;
    e.repeat = repeat;
    char letter = upper(s_[pos_]);
    if (letter == 'I') {
      e.edit = Edit::integer;
    } else if (letter == 'E') {
      e.edit = Edit::real;
    } else if (letter == 'A') {
      e.edit = Edit::alpha;
    } else if (counted) {
      return fail("has a repeat count that is not followed by I, E or A");
    } else {
      why_.add("layout ").quoted(s_).add(" has the element ").quoted(s_.substr(pos_, 1));
      why_.add(", which is not one of quoted text, Iw, Ew.d, A, Aw and /");
      return false;
    }
    ++pos_;
    // The element is stored only after its widths have passed.
    return widths(e) && add(e);
  }

  // For "E10.3" the first number gives 10, the point is stepped over and the second gives 3. A
  // bare A leaves e.width as it was, which describe() relies on to print no width.
  bool widths(LayoutElement& e) {
    int w = number(max_field_width);
    if (e.edit == Edit::alpha && w < 0) return true;  // A: the item's own length
    if (w < 0) return fail(e.edit == Edit::integer ? "has an I without a width, as in I5"
                                                   : "has an E without a width, as in E10.3");
    if (w == 0) return fail("has a field width of zero");
    if (w > max_field_width) return fail("has a field width that is too large");
    e.width = w;
    skip_blanks();
    bool point = !at_end() && s_[pos_] == '.';
    if (e.edit != Edit::real) {
      if (point) return fail("has a \".\" after an I or A width, which is not supported");
      return true;
    }
    if (!point) return fail("has an E without its digits, as in E10.3");
    ++pos_;
    int d = number(max_real_digits);
    if (d < 0) return fail("has an E without its digits, as in E10.3");
    if (d == 0) return fail("has an E with zero digits");
    if (d > max_real_digits) return fail("has an E with too many digits");
    e.digits = d;
    return true;
  }

  // The characters of all quoted texts lie one after another in out_.text, and each element keeps
  // its offset and length there. 'it''s' is stored as it's, length 4; '' gives an element of
  // length 0.
  bool quoted_text() {
    ++pos_;  // the opening quote
    LayoutElement e;
    e.edit = Edit::text;
    e.text_offset = out_.text_length;
    for (;;) {
      if (at_end()) return fail("has quoted text that is not closed");
      char c = s_[pos_++];
      if (c == '\'') {
        // The quote just read closes the text unless another follows it directly.
        if (at_end() || s_[pos_] != '\'') break;
        ++pos_;  // two quotes in a row stand for one
      }
      if (out_.text_length == max_layout_text) return fail("has too much quoted text");
      out_.text[out_.text_length++] = c;
    }
    e.text_length = out_.text_length - e.text_offset;
    return add(e);
  }

  std::string_view s_;
  Layout& out_;
  Message& why_;
  std::size_t pos_ = 0;
};

}  // namespace

// On failure the reason is added to whatever `why` already holds; on success `why` is not touched.
bool prepare_layout(std::string_view layout, Layout& out, Message& why) {
  return LayoutParser(layout, out, why).parse();
}

// Gives the element in upper case and without its repeat count: 3i5 becomes "I5".
void describe(const LayoutElement& e, Message& m) {
  switch (e.edit) {
    case Edit::integer: m.add("I").add(std::int64_t{e.width}); break;
    case Edit::real: m.add("E").add(std::int64_t{e.width}).add(".").add(std::int64_t{e.digits}); break;
    case Edit::alpha:
      m.add("A");
      if (e.width > 0) m.add(std::int64_t{e.width});
      break;
    case Edit::text: m.add("quoted text"); break;
    case Edit::slash: m.add("/"); break;
  }
}

}  // namespace rio::detail
