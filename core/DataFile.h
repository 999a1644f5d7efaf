#pragma once

// The data file kao.txt as bytes and texts: every entry's text, then the separator line, each
// followed by CR LF.
//
//   DataFileRules.h     the separator line and how a text splits into lines
//   DataFileEncoding.h  the encodings, and the writer streamDataFile
//   DataFileReader.h    the reader readPackedDataFile, over bytes

#include "core/DataFileEncoding.h"
#include "core/DataFileReader.h"
#include "core/DataFileRules.h"
