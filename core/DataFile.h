#pragma once

// The data file kao.txt as bytes and texts: every entry's text, then the separator line, each
// followed by CR LF.
//
//   DataFileRules.h     the reference rules on whole texts (lines, entries, the text written)
//   DataFileEncoding.h  the encodings: decodeText and encodeText on whole texts, and the fast
//                       writer encodeDataFile
//   DataFileReader.h    the fast reader readDataFile, over bytes
//
// The fast paths give exactly what the reference rules give; the data file fuzz target holds
// them together.

#include "core/DataFileEncoding.h"
#include "core/DataFileReader.h"
#include "core/DataFileRules.h"
