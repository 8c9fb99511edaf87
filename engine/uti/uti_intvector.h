#pragma once
#include <cstdint>
#include <vector>

// A growable list of int32 values.
class uti_intvector {
public:
    virtual ~uti_intvector() = default;

    void add(int32_t v) { m_values.push_back(v); }
    void clear() { m_values.clear(); }
    int getcount() const { return static_cast<int>(m_values.size()); }
    // i must lie in 0..getcount()-1.
    int32_t get(int i) const { return m_values[static_cast<size_t>(i)]; }

private:
    std::vector<int32_t> m_values;
};
