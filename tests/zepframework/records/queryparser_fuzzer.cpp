// QueryParser::parse and QueryEngine::execute on arbitrary criteria texts
// (one character a byte; 0xFF takes a second byte for a non-ASCII one). A
// parse either fails and leaves the holder empty, or yields a function call
// or a relation with two arguments that are parts of the text, which execute
// turns into exactly one term. removeQuote and removeBrackets only ever shorten
// the text to a part of it.

#include <zepframework/queryengine.h>
#include <zepframework/queryparser.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <dunlib/logcapture.h>

namespace {

using Dunlib400::SWCharString;
using namespace Zeplibhelper400;

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckShortened(const SWCharString& text, bool (*remove)(SWCharString&)) {
  SWCharString changed = text;
  if (remove(changed))
    Check(changed.length() <= text.length() && text.find(changed) != SWCharString::npos);
  else
    Check(changed == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string chars;
  for (size_t i = 0; i < size; ++i)
    chars += data[i] == 0xFF && i + 1 < size ? static_cast<char16_t>(0x100 + data[++i]) : char16_t(data[i]);
  const SWCharString text(std::move(chars));
  Dunlib400::SLogCapture capture;  // keeps the reports off the output

  AbstractOperator::Ptr op;
  if (!QueryParser::parse(text, op)) {
    Check(op == nullptr);
  } else {
    Check(op && (op->getType() == AbstractOperator::FUNCTION_CALL || op->getType() == AbstractOperator::RELATIONAL));
    const AbstractOperator::Arguments arguments = op->getArguments();
    Check(arguments.size() == 2);
    for (const SWCharString& argument : arguments) Check(text.find(argument) != SWCharString::npos);
    QBQuery::Ptr query(new QBQuery());
    Check(QueryEngine::execute(op, query));
    Check(query->getTerms().size() == 1 && query->getTerms().begin()->second == arguments[1]);
  }
  CheckShortened(text, QueryParser::removeQuote);
  CheckShortened(text, QueryParser::removeBrackets);
  return 0;
}
