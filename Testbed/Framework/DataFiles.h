// Where the application's data files (the race track) are found.
#pragma once

#include <string>

// The path to open for the data file NAME: NAME itself when the working directory holds it, else
// the copy in the installed data folder beside the executable when there is one, else NAME again
// (so that a failure to open names the file as the user knows it).
std::string FindDataFile(const std::string& name);
// Why FindDataFile found no NAME: the folders it looked in, named in full.
std::string DataFileMissing(const std::string& name);
