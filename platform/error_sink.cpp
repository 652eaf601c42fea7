/*
 * Holds one replaceable, process-wide callback for error messages; installing an empty function
 * brings back the standard error stream.
 */
#include "platform/error_sink.h"

#include <cstdio>
#include <utility>

namespace {

TErrorSink errorSink;

} // namespace

void SetErrorSink(TErrorSink sink) { errorSink = std::move(sink); }

void ReportError(const std::string& message)
{
    if (errorSink)
        errorSink(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}
