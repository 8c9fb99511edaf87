#pragma once
#include <cstdarg>
#include <cstdint>

class fio_reader;
class fio_writer;

// The engine's byte string: one pointer to the first character of a reference-counted block,
// copied on write. Every empty string shares one static block. The text is always followed by
// a zero byte, so c_str() can go to any C routine. Reference counts are atomic: strings are
// handed between the network receive thread and the main thread.
//
// Operations that take a C string stop at its first zero byte; a null C string counts as empty.
class uti_string {
public:
    uti_string();
    uti_string(const char* sz);
    explicit uti_string(const unsigned char* usz);
    uti_string(char c, int n);
    uti_string(const uti_string& s);
    uti_string(uti_string&& s) noexcept;
    ~uti_string();

    uti_string& operator=(const uti_string& s);
    uti_string& operator=(uti_string&& s) noexcept;
    uti_string& operator=(const char* sz);

    int getlength() const;
    // i must lie in 0..getlength()-1.
    char getat(int i) const;
    int setat(int i, char c);
    const char* c_str() const { return m_p; }

    // ASCII case-insensitive: negative, 0 or positive.
    int comparenocase(const char* sz) const;
    // Index of the first occurrence, or -1.
    int find(const char* sz) const;

    uti_string mid(int first, int count) const;
    uti_string mid(int first) const;
    uti_string left(int count) const;

    void appendsz(const char* sz);
    void appendchar(char c);
    void append(const uti_string& s);
    int insert(int i, char c);
    int deleteat(int i, int n);
    int replace(const char* oldsz, const char* newsz);
    void makeupper();
    void format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void formatv(const char* fmt, va_list args) __attribute__((format(printf, 2, 0)));
    // Writable characters with room for at least n; the length is unchanged. The pointer is
    // valid until the string is next copied, assigned or modified.
    char* getbuffer(int n);

    // An empty or null separator never matches (so token loops always end).
    uti_string poptoken(const char* sep);
    int counttokens(const char* sep) const;
    uti_string gettoken(int n, const char* sep) const;
    void stripthroughlast(char c);

    // Stored form: int32 little-endian length, then the characters, no terminator.
    // Writers return 0, or -1 when the stream reported a failure.
    int write(fio_writer& w) const;
    int writefd(int fd) const;
    // Readers return 0, or -1 when the length could not be read or is negative (the string is
    // then empty). A body cut short keeps what was there; the text ends at its first zero byte.
    int read(fio_reader& r);
    int readfd(int fd);

    // For tests and diagnostics: the block's capacity and reference count (negative for the
    // shared empty block, which is never counted).
    int getcapacity() const;
    int getrefcount() const;

private:
    struct header;
    static header* hdr(char* p);
    static const header* hdr(const char* p);
    static char* emptytext();
    static char* allocate(int capacity);
    static void release(char* p);

    // Makes the block this string's own, with room for at least capacity characters; grown
    // blocks get some slack so repeated appends stay linear.
    void reserveown(int capacity, bool slack);
    void assign(const char* p, int n);
    void appendbytes(const char* p, int n);
    bool isown() const;

    template <class ReadFn>
    void readbody(int n, ReadFn&& rd);

    char* m_p;
};

bool uti_string_equal(const uti_string& a, const uti_string& b);
bool uti_string_equalsz(const uti_string& a, const char* sz);
bool uti_string_less(const uti_string& a, const uti_string& b);
uti_string uti_string_concat(const uti_string& a, const uti_string& b);
uti_string uti_string_concatsz(const uti_string& a, const char* sz);

// The order of string-keyed maps.
struct uti_stringless {
    bool operator()(const uti_string& a, const uti_string& b) const { return uti_string_less(a, b); }
};

inline bool operator==(const uti_string& a, const uti_string& b) { return uti_string_equal(a, b); }
inline bool operator==(const uti_string& a, const char* sz) { return uti_string_equalsz(a, sz); }
inline bool operator!=(const uti_string& a, const uti_string& b) { return !uti_string_equal(a, b); }
inline bool operator!=(const uti_string& a, const char* sz) { return !uti_string_equalsz(a, sz); }
inline bool operator<(const uti_string& a, const uti_string& b) { return uti_string_less(a, b); }
inline uti_string operator+(const uti_string& a, const uti_string& b) { return uti_string_concat(a, b); }
inline uti_string operator+(const uti_string& a, const char* sz) { return uti_string_concatsz(a, sz); }
