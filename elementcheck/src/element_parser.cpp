/*
 * Splits a GS1 element string into elements. AI_Analyse scans the input for the next AI the table
 * knows and records any text before it as an unrecognised item. It then hands the AI to
 * AI_ParseElement, or to AI_ParseAI23n for AIs starting with 23, which fill one AI_ITEM and its
 * matching AI_FIELDS slot, copy "(AI)data" into the shared OutputText and return the input index
 * just past the element. Items and fields are indexed in step by count. AI_MarkExclusive runs
 * after each element, and the length byte and AI_CheckOrder come once the whole string is done.
 */
#include "element_parser.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "ai_table.h"
#include "exclusion_rules.h"
#include "field_checks.h"

namespace elemval {
namespace {

// FNC1 and GS both end a variable-length data run; the caller flags a GS separately.
bool is_separator(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte == AI_FNC1 || byte == AI_GS;
}

// Fits a length into the uint8_t fields of AI_ITEM; for example 300 becomes 255 and -3 becomes 0.
uint8_t saturated(int32_t n) { return static_cast<uint8_t>(std::clamp<int32_t>(n, 0, 255)); }

void append_to_ai(AI_FIELDS* fields, char c) {
  // strnlen stops at the array size, so an ai array with no terminating zero reads as full and the
  // character is dropped.
  const std::size_t used = strnlen(fields->ai, sizeof fields->ai);
  if (used + 1 < sizeof fields->ai) fields->ai[used] = c;
}

// A fresh result for text that starts at input index start and output text index out_start.
AI_ITEM new_item(int32_t ai_index, int32_t split_row, int32_t start, int32_t out_start) {
  // Both check digits start as '0', and both spans start empty (end equals start) until
  // finish_item moves the ends.
  AI_ITEM item{};
  item.ai_index = ai_index;
  item.split_row = split_row;
  item.input_start = start;
  item.check_digit_found = '0';
  item.check_digit_computed = '0';
  item.input_end = start;
  item.output_start = out_start;
  item.output_end = out_start;
  return item;
}

// The first up to four characters count as the AI and the rest as data: a run of 7 gives ai_len 4
// and data_len 3, a run of 3 gives ai_len 3 and data_len 0. A sub-field count of 0 leaves the item
// with no layout.
void record_unrecognised(AI_ITEM* item, AI_FIELDS* fields, int32_t start, int32_t end,
                         int32_t out_start, int32_t out_end, uint32_t flags) {
  *item = new_item(-1, -1, start, out_start);
  const int32_t length = end - start;
  item->flags = flags;
  item->ai_len = saturated(std::min(length, 4));
  item->data_len = length >= 5 ? saturated(length - 4) : 0;
  item->input_end = end;
  item->output_end = out_end;
  fields->count = 0;
}

// Ends an element's result: its data length, and where it ends in the input
// (`end`, which is answered) and in the output text.
int32_t finish_item(AI_ITEM* item, int32_t data_len, int32_t end, const OutputText& out) {
  // Data longer than 255 characters is recorded as 255.
  item->data_len = saturated(data_len);
  item->input_end = end;
  item->output_end = out.position();
  return end;
}

// A bracket of the input around an AI is passed over and reported; it is
// counted in the AI's length.
void skip_bracket(const char* data, int32_t& cur, int32_t len, char bracket, AI_ITEM* item) {
  if (cur < len && data[cur] == bracket) {
    // The bracket is flagged even when it is well placed, so any bracket in the input shows up in
    // the item's flags.
    item->flags |= AI_ERR_BRACKETS;
    ++cur;
    ++item->ai_len;
  }
}

// Where the check digit stands in an AI's data, and how many digits before it count.
int32_t check_digit_position(std::string_view code, int32_t data_len) {
  // For these AIs the check digit sits at data index 13 and only the 13 digits before it enter the
  // sum; any data after it is not part of the sum.
  if (is_prefix("8003", code) || is_prefix("8006", code)) return 13;
  if (is_prefix("253", code) || is_prefix("255", code)) return 12;
  // Otherwise the last data character is the check digit and every character before it counts.
  return data_len - 1;
}

// Picks exactly one kind of value check. Split AIs walk their sub-field layout, AI 423 reads its
// country list, and all others are checked by their field kind. Only decimal and amount data
// produce a numeric value.
void check_field_value(int32_t ai_index, int32_t split_row,
                       std::string_view value, char fourth_digit, AI_ITEM* item,
                       AI_FIELDS* fields) {
  const std::string_view code = ai_code(ai_index);
  DecimalResult decimal;
  if (split_row >= 0) {
    AI_WalkSubfields(code, value, fourth_digit, &decimal, fields, &item->flags);
  } else if (is_prefix("423", code)) {
    AI_CheckCountryList(value, fields, &item->flags);
  } else {
    switch (AI_FieldKind(ai_index)) {
      case AI_KIND_DECIMAL:
      case AI_KIND_AMOUNT:
        decimal.value = AI_DecimalValue(fourth_digit, value, &item->flags);
        decimal.has_value = 1;
        break;
      case AI_KIND_DATE:
        AI_CheckDate(code, value, &item->flags);
        break;
      case AI_KIND_COUNTRY:
        check_country_code(value, fields->subfields, &item->flags);
        break;
      default:
        break;
    }
  }
  // has_value stays 0 unless a decimal or amount branch set it.
  item->has_value = decimal.has_value;
  item->value = decimal.value;
}

}  // namespace

// Fields are set up before the item so that check_field_value finds the sub-field layout already
// in place. The output always gets "(" and ")" around the AI, whether or not the input had
// brackets.
int32_t AI_ParseElement(const char* data, int32_t pos, int32_t len, int32_t ai_index, AI_ITEM* item,
                        AI_FIELDS* fields, OutputText& out) {
  const AI_ENTRY& row = *ai_row(ai_index);
  const std::string_view code = ai_code(ai_index);
  const int32_t split_row = AI_SplitRow(ai_index);
  AI_SetupFields(ai_index, split_row, fields);
  *item = new_item(ai_index, split_row, pos, out.position());
  item->has_check_digit = static_cast<uint8_t>(row.check_digit != 0);

  int32_t cur = pos;
  skip_bracket(data, cur, len, '(', item);
  out.put('(');
  // Copies code.size() input characters as the AI, the characters AI_FindAI matched at this
  // position.
  for (std::size_t k = 0; k < code.size(); ++k) out.put(data[cur++]);
  item->ai_len = static_cast<uint8_t>(item->ai_len + code.size());
  // Input that ends right after the AI still closes the bracket in the output and leaves the item
  // with empty data and a length error.
  if (cur >= len) {
    out.put(')');
    item->flags |= AI_ERR_LENGTH;
    return finish_item(item, 0, cur, out);
  }
  char fourth_digit = '\0';
  // The fourth digit, such as a decimal-place digit, goes into the output, into fields->ai and
  // later into AI_DecimalValue as the count of decimals.
  if (row.has_4th_digit) {
    fourth_digit = data[cur++];
    out.put(fourth_digit);
    append_to_ai(fields, fourth_digit);
    ++item->ai_len;
  }
  skip_bracket(data, cur, len, ')', item);
  out.put(')');
  if (cur >= len) {
    item->flags |= AI_ERR_LENGTH;
    return finish_item(item, 0, cur, out);
  }

  // The data run to the most characters the AI takes or to a separator.
  const int32_t data_start = cur;
  int32_t data_len = 0;
  // Reads until max_len characters or a separator. The separator is consumed but is not copied to
  // the output or counted in data_len.
  while (cur < len && data_len < row.max_len) {
    const char c = data[cur];
    if (is_separator(c)) {
      if (static_cast<unsigned char>(c) == AI_GS) item->flags |= AI_ERR_GS_SEPARATOR;
      ++cur;
      // A separator that is the very last input byte is reported as unwanted, whether it was FNC1
      // or GS.
      if (cur == len) item->flags |= AI_ERR_UNWANTED_FNC1;
      break;
    }
    // Bad characters are flagged but still copied and counted, so the element keeps its length.
    if (!row.alphanumeric && !is_digit(c)) item->flags |= AI_ERR_NON_NUMERIC;
    if (!is_allowed_character(c)) item->flags |= AI_ERR_DISALLOWED_CHAR;
    out.put(c);
    ++data_len;
    ++cur;
  }
  // Data that is too short returns before any value, filler or check-digit test.
  if (data_len < row.min_len) {
    item->flags |= AI_ERR_LENGTH;
    return finish_item(item, data_len, cur, out);
  }
  // A variable-length field filled to its maximum ends at a separator or nowhere.
  if (!AI_IsFixLen(code) && cur < len && data_len == row.max_len) {
    if (is_separator(data[cur])) {
      ++cur;
    } else {
      item->flags |= AI_ERR_MISSING_FNC1;
    }
  }

  // The view points into the input and covers the data only, without any separator.
  const std::string_view value(data + data_start, static_cast<std::size_t>(data_len));
  check_field_value(ai_index, split_row, value, fourth_digit, item, fields);
  AI_CheckFiller(code, value, &item->flags);
  if (row.check_digit) {
    const int32_t at = check_digit_position(code, data_len);
    item->check_digit_found = value[static_cast<std::size_t>(at)];
    // Passes the check-digit position and the `at` digits before it, so AI_CheckCD sums exactly
    // those digits.
    item->check_digit_computed = AI_CheckCD(value.data() + at, at, &item->flags);
  }
  // AIs starting with 22 are still parsed fully and only flagged as obsolete.
  if (is_prefix("22", code)) item->flags |= AI_ERR_OBSOLETE_AI;

  return finish_item(item, data_len, cur, out);
}

// Every 23n item starts flagged obsolete, and its data length is 2n+1 digits, set by the digit
// after "23".
int32_t AI_ParseAI23n(const char* data, int32_t pos, int32_t len, int32_t ai_index, AI_ITEM* item,
                      AI_FIELDS* fields, OutputText& out) {
  AI_SetupFields(ai_index, -1, fields);
  *item = new_item(ai_index, -1, pos, out.position());
  item->flags = AI_ERR_OBSOLETE_AI;

  int32_t cur = pos;
  const auto set_length = [&](uint8_t length) {
    // Only the first sub-field carries the expected length, and only when a layout exists.
    if (fields->subfields != nullptr) fields->subfields[0].length = length;
  };

  skip_bracket(data, cur, len, '(', item);
  out.put('(');
  out.put('2');
  out.put('3');
  // Passes over "23" without reading it; the output already received those two characters.
  cur += 2;
  item->ai_len = static_cast<uint8_t>(item->ai_len + 2);
  if (cur >= len) {
    out.put(')');
    item->flags |= AI_ERR_LENGTH;
    return finish_item(item, 0, cur, out);
  }
  const char n = data[cur++];
  out.put(n);
  append_to_ai(fields, n);
  ++item->ai_len;
  // A non-digit n gives no length, so the element ends there with empty data and a sub-field
  // length of 0.
  if (!is_digit(n)) {
    out.put(')');
    set_length(0);
    item->flags |= AI_ERR_NON_NUMERIC;
    return finish_item(item, 0, cur, out);
  }
  out.put(')');
  skip_bracket(data, cur, len, ')', item);
  // n = 3 wants 7 digits and n = 0 wants 1.
  const int32_t wanted = 2 * (n - '0') + 1;
  int32_t data_len = 0;
  // Unlike AI_ParseElement, this loop does not stop at a separator: one inside the run is counted
  // as data and flagged as non-numeric.
  while (cur < len && data_len < wanted) {
    const char c = data[cur++];
    if (!is_digit(c)) item->flags |= AI_ERR_NON_NUMERIC;
    out.put(c);
    ++data_len;
  }
  // Records the wanted length even when fewer digits were present.
  set_length(static_cast<uint8_t>(wanted));
  if (data_len < wanted) {
    item->flags |= AI_ERR_LENGTH;
  } else if (cur < len && is_separator(data[cur])) {
    // A complete lot number ends at a separator like any other element.
    ++cur;
  }
  return finish_item(item, data_len, cur, out);
}

int32_t AI_Analyse(const char* data, int32_t pos, int32_t len, AI_ITEM* items, AI_FIELDS* fields,
                   int32_t count, unsigned char* out, int32_t outpos) {
  // Invalid arguments return count unchanged, or 0 when count is negative. outpos must be at least
  // 1 because out[0] holds the length byte.
  if (data == nullptr || items == nullptr || fields == nullptr || out == nullptr || pos < 0 ||
      count < 0 || outpos < 1)
    return count < 0 ? 0 : count;
  OutputText text(out, outpos);
  int32_t cur = pos;
  while (cur < len) {
    // Text before the next AI is unrecognised, except a leading FNC1, which is an
    // element of its own.
    int32_t unknown_start = cur;
    int32_t unknown_out = text.position();
    int32_t ai_index = -1;
    bool copied = false;
    // Tries AI_FindAI on the rest of the input at every index until an AI matches.
    while (cur < len) {
      ai_index = AI_FindAI(std::string_view(data + cur, static_cast<std::size_t>(len - cur)));
      if (ai_index >= 0) break;
      // Only an FNC1 at the start of an unknown run becomes an item of its own, so several leading
      // FNC1s each become one item. An FNC1 later in a run is copied as unrecognised text.
      if (static_cast<unsigned char>(data[cur]) == AI_FNC1 && cur == unknown_start) {
        AI_ITEM& stray = items[count];
        stray = new_item(-1, -1, cur, text.position());
        stray.flags = AI_ERR_UNWANTED_FNC1;
        stray.ai_len = 1;
        stray.input_end = cur + 1;
        text.put(data[cur]);
        stray.output_end = text.position();
        fields[count].count = 0;
        ++count;
        ++cur;
        unknown_start = cur;
        unknown_out = text.position();
        continue;
      }
      // copied tells whether the last byte fit into the output, so unput takes back only a byte
      // that was really written.
      copied = text.put(data[cur]);
      ++cur;
    }
    // An opening bracket right before the AI belongs to the element.
    if (ai_index >= 0 && cur > unknown_start && data[cur - 1] == '(') {
      --cur;
      if (copied) text.unput();
    }
    if (unknown_start < cur) {
      record_unrecognised(&items[count], &fields[count], unknown_start, cur, unknown_out,
                          text.position(), AI_ERR_UNKNOWN_AI);
      ++count;
    }
    // Reaching the end here means no further AI was found.
    if (cur >= len) break;
    const std::string_view code = ai_code(ai_index);
    cur = is_prefix("23", code)
              ? AI_ParseAI23n(data, cur, len, ai_index, &items[count], &fields[count], text)
              : AI_ParseElement(data, cur, len, ai_index, &items[count], &fields[count], text);
    ++count;
    // Checks the new element against every earlier item each time one is added.
    AI_MarkExclusive(items, count);
  }
  // Writes out[0] only after all text is in place.
  text.finish();
  AI_CheckOrder(items, count);
  return count;
}

}  // namespace elemval
