#pragma once
#include <string>
#include <vector>

#include "tools/lib/archive_writer.h"
#include "tools/mkdata/mkdata.h"

// Writes bytes to a file in the output folder; false (reported) when it cannot.
bool write_file(MkContext& ctx, const std::string& path, const mtools::Bytes& bytes);
// Sources of one kind in a data folder, sorted: data/<folder>/*<suffix>.
std::vector<std::string> data_sources(MkContext& ctx, const std::string& folder, const std::string& suffix);
// The file name without folder and suffix.
std::string source_stem(const std::string& path, const std::string& suffix);
