/*
 * Opens the file that a resource key names, following references from skin to skin. Both public
 * forms start resolve at hop zero; it either opens the key's value in the current container or
 * repeats the same path with the referenced skin's tree and archive. The caller's cache carries
 * loaded skins from one call to the next.
 */
#include "engine/fio/fio_skincache.h"

#include "engine/fio/fio_reskey.h"

namespace {

// Skins may refer to skins; a chain this long can only be a circle.
constexpr int kmaxhops = 8;

uti_string message(const char* fmt, const char* a, const char* b = nullptr) {
    uti_string s;
    if (b)
        s.format(fmt, a, b);
    else
        s.format(fmt, a);
    return s;
}

bool resolve(fio_file& out, const uti_string& path, fio_resnode* root, fio_file* container, fio_skincache& cache,
             int hops) {
    fio_resitem* item = root ? root->findpath(path) : nullptr;
    if (!item || item->isnode())
        throw message("safereferenceopen: internal logic error, respath %s points to non-key, couldn't dyncast.",
                      path.c_str());
    fio_reskey* key = static_cast<fio_reskey*>(item);
    if (key->getvalue().find("~REF:") < 0) {
        // An empty value opens nothing and still counts as success.
        if (key->getvalue().getlength()) out.openin(key->getvalue(), container);
        return true;
    }
    uti_string skin = key->getrefpath();
    // Hops 0 to 7 may each follow a reference; at hop 8 a plain value still opens, but another
    // reference throws.
    if (hops >= kmaxhops)
        throw message("safereferenceopen: could not load resource %s because skin %s refers back to itself.",
                      path.c_str(), skin.c_str());
    fio_skincacheentry* entry = nullptr;
    for (auto& e : cache)
        if (e->skinfile.comparenocase(skin.c_str()) == 0) {
            entry = e.get();
            break;
        }
    if (!entry) entry = fio_skincacheadd(cache, skin);
    if (!entry) throw message("safereferenceopen: couldn't load resource tree in skin %s", skin.c_str());
    // A new entry has no children, which triggers loading; once the tree is filled, later
    // references reuse it and the open archive.
    if (entry->root.getchildcount() == 0) {
        if (entry->archive.open(skin, nullptr) < 0)
            throw message("safereferenceopen: could not load resource %s because there was a problem opening the "
                          "referenced skin file %s.  Ensure this file exists and try again.",
                          path.c_str(), skin.c_str());
        fio_file tree;
        if (tree.open("skinedit.tmp", &entry->archive) < 0 || entry->root.load(tree, false) < 0)
            throw message("safereferenceopen: couldn't load resource tree in skin %s", skin.c_str());
    }
    return resolve(out, path, &entry->root, &entry->archive, cache, hops + 1);
}

} // namespace

fio_skincacheentry* fio_skincacheadd(fio_skincache& cache, const uti_string& skinfile) {
    try {
        auto e = std::make_unique<fio_skincacheentry>();
        e->skinfile = skinfile;
        // Entries are held by pointer, so the tree and archive that resolve passes down stay in
        // place when a deeper hop grows the vector.
        cache.push_back(std::move(e));
        return cache.back().get();
    } catch (...) {
        return nullptr;
    }
}

bool safereferenceopen(fio_file& out, const uti_string& path, fio_resnode* root, fio_file* container,
                       fio_skincache& cache) {
    return resolve(out, path, root, container, cache, 0);
}

bool safereferenceopen(fio_file& out, fio_resitem* item, fio_file* container, fio_skincache& cache) {
    // A key without a parent has no root node, so resolve receives null and throws.
    return resolve(out, item->getpath(), item->getroot(), container, cache, 0);
}
