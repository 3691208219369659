// RapidJSON as the library includes it everywhere: where SSE2 is part of the
// instruction set, whitespace (most of a styled document) is skipped sixteen
// bytes at a time.
#pragma once

#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/document.h>
#include <rapidjson/reader.h>
