#pragma once

#include <string>
#include <vector>

// The library's warnings about the running scene file, under the "Scene file" section's fields:
// how many, then each on its own wrapped lines. Nothing when there are none.
void fileWarnings(const std::vector<std::string>& warnings);
