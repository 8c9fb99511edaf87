// The registry operations over the settings store.
#include "app/apx_application.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/uti/uti_byteblob.h"
#include "engine/uti/uti_log.h"
#include "platform/core/settings.h"

namespace {

// What one registry read takes at most.
constexpr size_t readmax = 1024;

} // namespace

// Stored by length, not up to a zero byte: a five-byte text with a zero in the middle is kept
// whole, though getregstring returns only the part before the zero. A negative length counts as 0.
bool apx_application::setregstring(const uti_string& name, const uti_string& text) {
    return plat::settings().set_string(regkey(), name.c_str(),
                                       std::string(text.c_str(), size_t(std::max(text.getlength(), 0))));
}

bool apx_application::setregdword(const uti_string& name, uint32_t value) {
    return plat::settings().set_dword(regkey(), name.c_str(), value);
}

bool apx_application::setregbinary(const uti_string& name, const void* data, int size) {
    // Checked before the cast to size_t, which would turn -1 into a huge count. A null pointer is
    // accepted only together with size 0.
    if (size < 0 || (!data && size > 0)) return false;
    return plat::settings().set_binary(regkey(), name.c_str(), data, size_t(size));
}

bool apx_application::setregblob(const uti_string& name, const uti_byteblob& blob) {
    const uti_string sizename = name + uti_string("_Size");
    // One write: a size stored without its bytes would read as damage.
    plat::Settings::Batch batch(plat::settings());
    // Either failure returns before commit, so the batch is committed only when both values were
    // accepted.
    if (!setregdword(sizename, uint32_t(blob.getsize()))) return false;
    if (!setregbinary(name, blob.getdataptr(), blob.getsize())) return false;
    return batch.commit();
}

uti_string apx_application::getregstring(const uti_string& name, const uti_string& def) {
    std::optional<std::string> v = plat::settings().get_string(regkey(), name.c_str());
    if (!v) return def;
    // Cut where a fixed read buffer would; the text ends at its first zero byte either way.
    std::string text = v->substr(0, readmax);
    return uti_string(text.c_str());
}

uint32_t apx_application::getregdword(const uti_string& name, uint32_t def) {
    return plat::settings().get_dword(regkey(), name.c_str()).value_or(def);
}

bool apx_application::getregbinary(const uti_string& name, void* buffer, int size) {
    std::optional<std::vector<uint8_t>> v = plat::settings().get_binary(regkey(), name.c_str());
    if (!v) return false;
    // The smallest of three limits wins: 2000 stored bytes read into a buffer of 4096 give 1024,
    // and 10 stored bytes read with size 4 give 4. The result is true even for a short copy, and
    // the rest of the buffer keeps its old content.
    const size_t n = std::min({v->size(), readmax, size_t(std::max(size, 0))});
    if (n > 0 && buffer) std::memcpy(buffer, v->data(), n);
    return true;
}

bool apx_application::getregblob(const uti_string& name, uti_byteblob& blob) {
    blob.clear();
    blob.seek(0, 0);
    // With neither value stored, the default of 1 makes the blob a single zero byte and the call
    // still succeeds.
    const uint32_t size = getregdword(name + uti_string("_Size"), 1);
    // A stored size is outside data: it may not decide on its own how much is allocated.
    if (size > blobmax) {
        uti_log(3, "\napx_application::getregblob: \"%s\" claims %u bytes, refused", name.c_str(), unsigned(size));
        return false;
    }
    // Zeroed first, so a value shorter than its claimed size is padded: size 8 with 5 stored bytes
    // gives those 5 and three zeros. A longer value is cut to the claimed size.
    std::vector<uint8_t> bytes(size, 0);
    if (std::optional<std::vector<uint8_t>> v = plat::settings().get_binary(regkey(), name.c_str()))
        std::copy_n(v->begin(), std::min(v->size(), bytes.size()), bytes.begin());
    blob.writebytes(bytes.data(), int(bytes.size()));
    // Without memory the blob is left empty.
    return blob.getsize() == int(bytes.size());
}

// The stored type is not known here, so number, string and binary are tried in turn. A string
// counts without a terminating zero.
int64_t apx_application::getregsize(const uti_string& name) {
    plat::Settings& s = plat::settings();
    if (s.get_dword(regkey(), name.c_str())) return 4;
    if (std::optional<std::string> text = s.get_string(regkey(), name.c_str())) return int64_t(text->size());
    if (std::optional<std::vector<uint8_t>> v = s.get_binary(regkey(), name.c_str())) return int64_t(v->size());
    return -1;
}

bool apx_application::getregbytes(const uti_string& name, uti_byteblob& blob) {
    blob.clear();
    blob.seek(0, 0);
    std::optional<std::vector<uint8_t>> v = plat::settings().get_binary(regkey(), name.c_str());
    if (!v) return false;
    // Needs no "_Size" value, as the stored length itself decides. The cap of 1048576 bytes also
    // keeps the cast to int in range.
    blob.writebytes(v->data(), int(std::min<size_t>(v->size(), blobmax)));
    // Rewound so that the caller reads from the first byte.
    blob.seek(0, 0);
    return true;
}
