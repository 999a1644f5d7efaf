#pragma once

// The data file kao.txt as bytes and texts: every entry's text, then the separator line, each
// followed by CR LF.
//
//   DataFileRules.h     the separator line and how a text splits into lines
//   DataFileEncoding.h  the encodings, and decodeText on whole texts
//   DataFileReader.h    the reader readPackedDataFile, over bytes
//   DataFileWriter.h    the writer streamDataFile

#include "core/DataFileEncoding.h"
#include "core/DataFileReader.h"
#include "core/DataFileRules.h"
#include "core/DataFileWriter.h"
