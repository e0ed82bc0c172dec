/*
 * Turns a sequence of calls into JSON text, keeping a small stack of the open containers: their
 * kind, and whether anything is in them yet. Commas come from two places, Key for the members of
 * an object and BeforeValue for the elements of an array, so a value call has to go through
 * BeforeValue before it writes.
 */
#include "view/json_writer.h"

#include <cassert>

#include "file/output_file.h"
#include "view/json_text.h"

namespace vexmor {

namespace {

// Called from an assert alone, hence the attribute for builds with NDEBUG.
[[maybe_unused]] bool IsPlainKey(std::string_view key) {
  for (const char c : key) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain) return false;
  }
  return !key.empty();
}

}  // namespace

void JsonWriter::Begin(char bracket, Container container) {
  assert(depth_ < kMaxDepth);
  // The comma belongs to the enclosing container, so this runs before depth_ moves on to the new
  // one.
  BeforeValue();
  out_->Put(bracket);
  open_[depth_] = container;
  empty_[depth_] = true;
  ++depth_;
}

void JsonWriter::End(char bracket, [[maybe_unused]] Container container) {
  assert(depth_ > 0 && open_[depth_ - 1] == container && !after_key_);
  --depth_;
  out_->Put(bracket);
}

void JsonWriter::Key(std::string_view key) {
  assert(depth_ > 0 && open_[depth_ - 1] == kObject && !after_key_);
  assert(IsPlainKey(key));
  if (!empty_[depth_ - 1]) out_->Put(',');
  empty_[depth_ - 1] = false;
  out_->Put('"');
  out_->Write(key);
  out_->Write("\":");
  after_key_ = true;
}

void JsonWriter::BeforeValue() {
  // Key has already written the comma, so the flag is just cleared.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (depth_ == 0) return;
  assert(open_[depth_ - 1] == kArray);
  if (!empty_[depth_ - 1]) out_->Put(',');
  empty_[depth_ - 1] = false;
}

void JsonWriter::Text(std::string_view bytes) {
  BeforeValue();
  WriteJsonText(bytes, out_);
}

void JsonWriter::Cell(const char* cell) {
  BeforeValue();
  WriteJsonCell(cell, out_);
}

void JsonWriter::Number(double value, int digits) {
  BeforeValue();
  WriteJsonNumber(value, digits, out_);
}

void JsonWriter::Integer(int64_t value) {
  BeforeValue();
  out_->WriteDecimal(value);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_->Write(value ? "true" : "false");
}

void JsonWriter::Null() {
  BeforeValue();
  out_->Write("null");
}

}  // namespace vexmor
