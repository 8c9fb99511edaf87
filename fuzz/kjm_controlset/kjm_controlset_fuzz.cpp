// Stored control sets over arbitrary bytes, as a player file hands them over. Whatever loads
// must save and load again to the same bytes, and evaluating the bindings must stay inside the
// manager's state whatever the device indexes and codes say.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/fio/fio_reader.h"
#include "engine/kjm/kjm_controlset.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/uti/uti_byteblob.h"
#include "platform/input/input_system.h"

namespace {

// Hands out at most a few bytes a call, as a disk file near its end may.
class chunkreader : public fio_reader {
public:
    chunkreader(const uint8_t* d, int n, int chunk) : m_d(d), m_n(n), m_chunk(chunk) {}
    int read(void* buffer, int length) override {
        int k = std::min({length, m_n - m_pos, m_chunk});
        if (k <= 0) return 0;
        std::memcpy(buffer, m_d + m_pos, static_cast<size_t>(k));
        m_pos += k;
        return k;
    }
    int seek(int offset, int whence) override {
        int64_t p = whence == 0 ? offset : whence == 1 ? int64_t(m_pos) + offset : int64_t(m_n) + offset;
        m_pos = static_cast<int>(std::clamp<int64_t>(p, 0, m_n));
        return m_pos;
    }

private:
    const uint8_t* m_d;
    int m_n;
    int m_chunk;
    int m_pos = 0;
};

void check(bool ok) {
    if (!ok) std::abort();
}

kjm_manager& manager() {
    static kjm_manager* m = [] {
        plat::input().reset(plat::Backend::headless);
        return new kjm_manager(nullptr, nullptr, nullptr);
    }();
    return *m;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 16)) return 0;
    const int chunk = 1 + data[0] % 8;
    chunkreader r(data + 1, static_cast<int>(size - 1), chunk);
    kjm_controlset set;
    const int rc = set.load(r);
    check(rc == 0 || rc == -1);
    check(set.getcount() <= static_cast<int>(size) / 14 + 1);

    set.setmanager(&manager());
    check(set.refresh() >= 0);
    for (int i = 0; i < set.getcount(); ++i) set.getcontrol(i)->getdescription(&manager());

    uti_byteblob first;
    check(set.save(first) == 0);
    kjm_controlset again;
    check(again.load(first) == 0);
    uti_byteblob second;
    check(again.save(second) == 0);
    check(first.getsize() == second.getsize() &&
          std::memcmp(first.getdataptr(), second.getdataptr(), static_cast<size_t>(first.getsize())) == 0);
    return 0;
}
