/*
 * Builds the one-line text of trace, assertion and event records. Each renderer starts a string
 * and passes it through the append helpers, which escape control characters so that a record
 * cannot spread over several lines. The event body is rendered apart from its time and process
 * prefix, so it can also be used without them.
 */
#include <cstdio>

#include "dunlib/logger_impl.h"
#include "dunlib/system.h"
#include "dunlib/szepstring.h"

namespace Dunlib400 {
namespace detail {
namespace {

void AppendEscaped(std::string& out, std::u16string_view text, bool quoted) {
  SZEPString narrow(text);
  for (const char* p = narrow.narrow(); *p; ++p) {
    // Unsigned matters: with a signed char, UTF-8 bytes from 0x80 up would be negative, pass the
    // test for values below 0x20 and be escaped instead of copied.
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      // Room for the backslash, the x, two digits and the closing NUL; byte 0x1B becomes \x1B.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      // Only quoted text needs this, because there a bare quote would look like the end of the
      // field.
      out += hex;
    } else if (quoted && (c == '"' || c == '\\')) {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(c);
    }
  }
}

void AppendQuoted(std::string& out, std::u16string_view text) {
  out += '"';
  AppendEscaped(out, text, true);
  out += '"';
}

void AppendPlace(std::string& out, const std::string& file, int32_t line) {
  size_t slash = file.find_last_of("/\\");
  out.append(slash == std::string::npos ? file : file.substr(slash + 1));
  out += ':';
  out += std::to_string(line);
}

std::string Prefix(const LogStamp& stamp) {
  return FormatUtcTime(stamp.time) + ' ' + std::to_string(stamp.processId) + ':' + std::to_string(stamp.threadId) +
         ' ';
}

}  // namespace

LogStamp LogStamp::Now() {
  return LogStamp{std::chrono::system_clock::now(), CSIProcess::GetCurrentProcessID(),
                  CSIProcess::GetCurrentThreadID()};
}

std::string RenderTrace(const LogStamp& stamp, const STraceRecord& record) {
  std::string line = Prefix(stamp) + "TRACE " + std::to_string(record.level) + ' ';
  AppendPlace(line, record.file, record.line);
  line += ' ';
  std::u16string_view text = record.text.view();
  // Drops one final newline, which callers may include out of habit and which would otherwise show
  // as \n. Of two, the first stays and is escaped.
  if (!text.empty() && text.back() == u'\n') text.remove_suffix(1);
  AppendEscaped(line, text, false);
  return line;
}

std::string RenderAssertion(const LogStamp& stamp, const SAssertRecord& record) {
  std::string line = Prefix(stamp) + "ASSERT ";
  AppendPlace(line, record.file, record.line);
  line += " expression=";
  AppendQuoted(line, record.expression.view());
  line += " message=";
  AppendQuoted(line, record.message.view());
  return line;
}

// Commas inside a parameter stand between its quotes, so they differ from those separating
// parameters. With no parameters the list is written as params=[].
std::string RenderEventBody(const SEventRecord& record) {
  std::string line = "EVENT level=" + std::to_string(record.level) + " category=" + std::to_string(record.category) +
                     " message=" + std::to_string(record.messageId) + " text=";
  AppendQuoted(line, record.text.view());
  line += " params=[";
  for (size_t i = 0; i < record.params.size(); ++i) {
    if (i > 0) line += ',';
    AppendQuoted(line, record.params[i].view());
  }
  line += ']';
  return line;
}

std::string RenderEvent(const LogStamp& stamp, const SEventRecord& record) {
  return Prefix(stamp) + RenderEventBody(record);
}

}  // namespace detail
}  // namespace Dunlib400
