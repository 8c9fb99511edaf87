/*
 * Collects the properties, piece records and pictures of a window style and writes them out as a
 * style pack. Each setter stores or replaces in memory; entry() then lays out the description and
 * pack() puts it ahead of the pictures. The version fixed at construction decides how much of the
 * collected data entry() writes, while the setters accept data for every version.
 */
#include "tools/lib/style_writer.h"

#include <algorithm>

namespace mtools {

namespace {

constexpr int reserved_bytes = 13;

} // namespace

const char* StyleWriter::magic(StyleVersion version) {
    // Each text must be exactly 28 characters, because entry() copies magic_length bytes without
    // measuring.
    switch (version) {
    case StyleVersion::v1_0: return "BRX Window Description File.";
    case StyleVersion::v1_1: return "Kite Foundry Window File 1.1";
    default: return "Kite Foundry Window File 1.2";
    }
}

const char* StyleWriter::entry_name() { return "winedit.tmp"; }

void StyleWriter::set_property(const std::string& name, const std::string& value) {
    // A replaced property keeps its original place, so the stored order is that of first setting.
    for (auto& p : properties_)
        if (p.first == name) {
            p.second = value;
            return;
        }
    properties_.emplace_back(name, value);
}

bool StyleWriter::set_piece(int index, const std::string& file, const SpriteWriter& picture, int mode, uint8_t halign,
                            uint8_t valign) {
    if (index < 0 || index >= all_pieces || picture.count() == 0 || file.empty()) return false;
    StyleImage r;
    // Width and height are taken separately: frames of 10x4 and 6x8 give a record of 10x8.
    for (size_t i = 0; i < picture.count(); ++i) {
        r.width = std::max(r.width, picture.frame(i).width);
        r.height = std::max(r.height, picture.frame(i).height);
    }
    r.first = 0;
    r.last = int32_t(picture.count()) - 1;
    r.mode = mode;
    r.halign = halign;
    r.valign = valign;
    r.file = file;
    painted_[index] = r;
    // Drops any second record left by an earlier set_records.
    second_[index] = StyleImage{};
    // Pieces may share a picture; it is kept once per name, and the latest one given wins.
    for (auto& p : pictures_)
        if (p.first == file) {
            p.second = picture;
            return true;
        }
    pictures_.emplace_back(file, picture);
    return true;
}

bool StyleWriter::set_records(int index, const StyleImage& painted, const StyleImage& second) {
    if (index < 0 || index >= all_pieces) return false;
    painted_[index] = painted;
    second_[index] = second;
    return true;
}

const SpriteWriter* StyleWriter::picture(const std::string& file) const {
    for (const auto& p : pictures_)
        if (p.first == file) return &p.second;
    return nullptr;
}

void StyleWriter::put_record(Bytes& out, const StyleImage& r) {
    put_int(out, r.width);
    put_int(out, r.height);
    put_int(out, r.first);
    put_int(out, r.last);
    put_int(out, r.mode);
    out.push_back(r.flag);
    out.push_back(r.halign);
    out.push_back(r.valign);
    out.insert(out.end(), reserved_bytes, 0);
    put_string(out, r.file);
}

Bytes StyleWriter::entry() const {
    Bytes out;
    put_bytes(out, magic(version_), magic_length);
    // The oldest form has no property count either, so properties set for it are left out.
    if (version_ != StyleVersion::v1_0) {
        put_int(out, int32_t(properties_.size()));
        for (const auto& [name, value] : properties_) {
            put_string(out, name);
            put_string(out, value);
        }
    }
    // Pieces 9 to 11 can be set under any version but are written only for 1.2.
    for (int i = 0; i < piece_count(); ++i) {
        put_record(out, second_[i]);
        put_record(out, painted_[i]);
    }
    return out;
}

ArchiveWriter StyleWriter::pack() const {
    ArchiveWriter p;
    p.add(entry_name(), entry());
    for (const auto& [file, picture] : pictures_) p.add(file, picture.bytes());
    return p;
}

} // namespace mtools
