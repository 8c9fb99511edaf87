#pragma once
#include <map>

#include "engine/uti/uti_string.h"

class fio_reader;

// Ordered name-to-value map (order: uti_string_less), read from a count and name/value pairs.
class uti_stringmap : public std::map<uti_string, uti_string, uti_stringless> {
public:
    // A later pair overwrites an earlier one with the same name. A count that cannot be read
    // counts as 0; a map cut short keeps the pairs before the cut. Returns the pairs read.
    int read(fio_reader& r);
    bool contains(const uti_string& name) const;
};
