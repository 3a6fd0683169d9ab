#pragma once
// Why the reader stopped, and where: set by the reader and by the rules it reads numbers and strings by.

#include "json/rejection.h"

namespace json {

/// Just past the byte at which reading stopped, or the end of the text when the text ended first.
/// JsonRejection::position is this pointer's offset in the text.
struct ReadFault {
  JsonRejectReason reason{};
  const char* past = nullptr;
};

}  // namespace json
