/*
 * Exercises a reference-counted string: sharing of blocks, assignment, comparison, editing,
 * tokens, formatting and copies across threads. Copies share one block, and a modifying method
 * first gives its string a block of its own, so several tests keep a second string beside the
 * changed one to show that it stays untouched. getrefcount(), getcapacity() and shares() make this
 * hidden state visible. Editing, comparison and token rules are laid out in tables, each run by
 * one loop.
 */
#include "engine/uti/uti_string.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Converts by length and not up to the first zero, so a wrong length shows up in the comparison.
std::string stringstr(const uti_string& s) { return std::string(s.c_str(), static_cast<size_t>(s.getlength())); }

bool shares(const uti_string& a, const uti_string& b) { return a.c_str() == b.c_str(); }

TEST(UtiString, EmptyStringsShareTheStaticBlock) {
    const unsigned char* nullbytes = nullptr;
    // A null pointer, an empty text, and a zero or negative repeat count must all end at the same
    // block as the default constructor, without a block of their own.
    uti_string a, b(static_cast<const char*>(nullptr)), c(""), d(nullbytes), e('x', 0), f('x', -4);
    for (const uti_string* s : {&b, &c, &d, &e, &f}) {
        EXPECT_TRUE(shares(a, *s));
        EXPECT_EQ(s->getlength(), 0);
        EXPECT_STREQ(s->c_str(), "");
    }
    // A negative count marks the static block, whereas a block owned by one string has count 1.
    // Copying must leave the mark alone.
    EXPECT_LT(a.getrefcount(), 0);
    EXPECT_EQ(a.getcapacity(), 0);
    uti_string copy(a);
    EXPECT_LT(a.getrefcount(), 0); // never counted
}

TEST(UtiString, ConstructorsGiveTheTextWithAnExactBlock) {
    const unsigned char bytes[] = {'R', 'e', 'g', 0, 'x'};
    struct {
        uti_string s;
        const char* text;
    } cases[] = {
        {uti_string("abc"), "abc"},
        {uti_string(bytes), "Reg"},
        {uti_string('z', 3), "zzz"},
    };
    // The loop takes references because copying a case would share its block and raise the count
    // from 1 to 2.
    for (auto& c : cases) {
        EXPECT_EQ(stringstr(c.s), c.text);
        EXPECT_EQ(c.s.getrefcount(), 1);
        EXPECT_EQ(c.s.getcapacity(), c.s.getlength());
    }
}

TEST(UtiString, CopySharesUntilTheCopyIsWritten) {
    uti_string a("hello");
    uti_string b(a);
    EXPECT_TRUE(shares(a, b));
    EXPECT_EQ(a.getrefcount(), 2);
    // The write finds a count of 2, so b moves to a new block and gives up its reference, which
    // leaves both strings with a count of 1.
    b.appendsz(" world");
    EXPECT_FALSE(shares(a, b));
    EXPECT_EQ(stringstr(a), "hello");
    EXPECT_EQ(stringstr(b), "hello world");
    EXPECT_EQ(a.getrefcount(), 1);
    EXPECT_EQ(b.getrefcount(), 1);
    EXPECT_EQ(b.getcapacity(), 11); // the unshared block is sized exactly
}

// Every modifying operation must give the string its own block before writing.
TEST(UtiString, EveryModificationUnsharesFirst) {
    struct Case {
        const char* name;
        std::function<void(uti_string&)> op;
        const char* after;
    };
    const Case cases[] = {
        {"setat", [](uti_string& s) { s.setat(0, 'X'); }, "Xbc,def"},
        {"appendsz", [](uti_string& s) { s.appendsz("!"); }, "abc,def!"},
        {"appendchar", [](uti_string& s) { s.appendchar('!'); }, "abc,def!"},
        {"append", [](uti_string& s) { s.append(uti_string("!")); }, "abc,def!"},
        {"insert", [](uti_string& s) { s.insert(1, '-'); }, "a-bc,def"},
        {"deleteat", [](uti_string& s) { s.deleteat(0, 2); }, "c,def"},
        {"replace", [](uti_string& s) { s.replace("d", "D"); }, "abc,Def"},
        {"makeupper", [](uti_string& s) { s.makeupper(); }, "ABC,DEF"},
        {"format", [](uti_string& s) { s.format("%d", 7); }, "7"},
        {"getbuffer", [](uti_string& s) { s.getbuffer(20)[0] = 'Q'; }, "Qbc,def"},
        {"poptoken", [](uti_string& s) { s.poptoken(","); }, "def"},
        {"stripthroughlast", [](uti_string& s) { s.stripthroughlast(','); }, "def"},
        {"assign sz", [](uti_string& s) { s = "xy"; }, "xy"},
    };
    for (const Case& c : cases) {
        uti_string original("abc,def");
        uti_string copy(original);
        // The operation runs while the block has two owners. Afterwards the original must have its
        // old text and a count of 1, which shows that the copy also released its reference.
        c.op(copy);
        EXPECT_EQ(stringstr(original), "abc,def") << c.name;
        EXPECT_EQ(stringstr(copy), c.after) << c.name;
        EXPECT_EQ(original.getrefcount(), 1) << c.name;
    }
}

TEST(UtiString, AssignmentSharesReusesOrReleases) {
    uti_string a("one"), b("two");
    b = a;
    EXPECT_TRUE(shares(a, b));
    EXPECT_EQ(a.getrefcount(), 2);
    uti_string& same = b;
    b = same; // self and same-block assignment change nothing
    b = a;
    EXPECT_EQ(a.getrefcount(), 2);

    // A C string reuses an own block that is large enough, and never writes a shared one.
    uti_string big("abcdefgh");
    // The block has room for 8 characters, so the three of "xyz" fit and the text pointer must not
    // change.
    const char* block = big.c_str();
    big = "xyz";
    EXPECT_EQ(big.c_str(), block);
    EXPECT_EQ(stringstr(big), "xyz");
    b = "shared no more";
    EXPECT_EQ(stringstr(a), "one");
    EXPECT_EQ(stringstr(b), "shared no more");

    // Assigning a tail of the string's own text.
    uti_string self("prefix:tail");
    // The source points 7 characters into the string's own block. The text must be moved with care
    // for the overlap, or copied out before the old block goes, for "tail" to survive.
    self = self.c_str() + 7;
    EXPECT_EQ(stringstr(self), "tail");

    // Copying the empty block copies its (empty) text.
    uti_string filled("abc");
    filled = uti_string();
    EXPECT_EQ(filled.getlength(), 0);
    EXPECT_STREQ(filled.c_str(), "");

    uti_string moved(std::move(b));
    EXPECT_EQ(stringstr(moved), "shared no more");
    // Moving leaves the source as a valid empty string.
    EXPECT_EQ(b.getlength(), 0);
}

TEST(UtiString, AppendingItsOwnTextWhileGrowing) {
    uti_string s("abc");
    // The block is sized exactly for three characters, so appending has to grow it while the
    // argument still refers to the old text. The old block may be released only after the copy.
    s.append(s);
    EXPECT_EQ(stringstr(s), "abcabc");
    s.appendsz(s.c_str() + 3);
    EXPECT_EQ(stringstr(s), "abcabcabc");
    uti_string t("12");
    uti_string u(t);
    // Here the argument lies in a block shared with t. Unsharing u must not disturb the text being
    // appended, nor t.
    u.appendsz(u.c_str()); // shared block, own text as the argument
    EXPECT_EQ(stringstr(u), "1212");
    EXPECT_EQ(stringstr(t), "12");
    uti_string v("%s!");
    // The format and its argument are both the string's own text, so the result has to be complete
    // before that text is replaced: "%s!" filled with "%s!" gives "%s!!".
    v.format(v.c_str(), v.c_str());
    EXPECT_EQ(stringstr(v), "%s!!");
}

TEST(UtiString, ManyAppendsKeepTextAndCapacityConsistent) {
    uti_string s;
    std::string model;
    // Starting from the empty static block, the string has to grow repeatedly, and the model shows
    // a character lost or doubled on the way.
    for (int i = 0; i < 20000; ++i) {
        char c = static_cast<char>('a' + i % 26);
        s.appendchar(c);
        model += c;
    }
    EXPECT_EQ(stringstr(s), model);
    EXPECT_GE(s.getcapacity(), s.getlength());
    EXPECT_EQ(s.c_str()[s.getlength()], '\0');
}

TEST(UtiString, Comparisons) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
        bool less;
        int nocase;
    };
    // The nocase column holds only the sign. "Z" sorts before "a" as a byte but after it without
    // case. The row with "[" fixes the direction of folding: 0x5B lies between 'A' (0x41) and 'a'
    // (0x61), so -1 comes out only when letters are folded to lower case.
    const Case cases[] = {
        {"abc", "abc", true, false, 0},    {"abc", "abd", false, true, -1},   {"abd", "abc", false, false, 1},
        {"a", "ab", false, true, -1},      {"", "", true, false, 0},          {"", "a", false, true, -1},
        {"Z", "a", false, true, 1}, // byte order, but equal letters without case
        {"ABC", "abc", false, true, 0},    {"\x7f", "\x80", false, true, -1}, // bytes compare unsigned
        {"[", "a", false, true, -1},                                          // ASCII folding only folds letters
        {"\xc4", "\xe4", false, true, -1},                                    // non-ASCII bytes are not folded
    };
    for (const Case& c : cases) {
        uti_string a(c.a), b(c.b);
        EXPECT_EQ(uti_string_equal(a, b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(uti_string_equalsz(a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(uti_string_less(a, b), c.less) << c.a << " " << c.b;
        int r = a.comparenocase(c.b);
        // Reduces the result to -1, 0 or 1, because the size of the difference is not part of the
        // table.
        EXPECT_EQ((r > 0) - (r < 0), c.nocase) << c.a << " " << c.b;
    }
    EXPECT_TRUE(uti_string_equalsz(uti_string(), nullptr));
    // Null compares like empty text, and the result is the difference of the first unequal bytes:
    // 'x' - 0.
    EXPECT_EQ(uti_string("x").comparenocase(nullptr), 'x');
    EXPECT_TRUE(uti_string("a") == "a");
    EXPECT_TRUE(uti_string("a") != uti_string("b"));
    EXPECT_EQ(stringstr(uti_string("a") + "b" + uti_string("c")), "abc");
}

TEST(UtiString, FindAndConcat) {
    uti_string s("abcabc");
    EXPECT_EQ(s.find("ca"), 2);
    EXPECT_EQ(s.find("abc"), 0);
    EXPECT_EQ(s.find("cab!"), -1);
    // An empty search text is found at 0. Token separators follow another rule: an empty one never
    // matches.
    EXPECT_EQ(s.find(""), 0);
    EXPECT_EQ(uti_string().find("a"), -1);
    EXPECT_EQ(stringstr(uti_string_concat(uti_string("ab"), uti_string("cd"))), "abcd");
    EXPECT_EQ(stringstr(uti_string_concatsz(uti_string("ab"), nullptr)), "ab");
    EXPECT_EQ(stringstr(uti_string_concat(uti_string(), uti_string("cd"))), "cd");
}

TEST(UtiString, EditAndSubstringTable) {
    struct Case {
        const char* name;
        const char* input;
        std::function<int(uti_string&)> op; // returns the operation's result where it has one
        const char* expected;
        int result;
    };
    // deleteat returns the length before the deletion, 5 even when only "abc" remains, while
    // insert returns the new length. replace returns the number of replacements and scans from
    // left to right without overlap, so "aaa" with "aa" replaced by "b" gives "ba" and 1. Insert
    // positions outside the text are moved to the nearer end.
    const Case cases[] = {
        {"mid(3,10)", "abcde",
         [](uti_string& s) {
             s = s.mid(3, 10);
             return 0;
         },
         "de", 0},
        {"mid(-2,2)", "abcde",
         [](uti_string& s) {
             // A negative start becomes 0 without shortening the count, so two characters are
             // returned. deleteat follows the same rule: (-1, 2) removes "ab" and leaves "cde".
             s = s.mid(-2, 2);
             return 0;
         },
         "ab", 0},
        {"mid(5,1)", "abcde",
         [](uti_string& s) {
             s = s.mid(5, 1);
             return 0;
         },
         "", 0},
        {"mid(1,-3)", "abcde",
         [](uti_string& s) {
             s = s.mid(1, -3);
             return 0;
         },
         "", 0},
        {"mid(2,INT_MAX)", "abcde",
         [](uti_string& s) {
             // The sum 2 + INT_MAX does not fit an int, so the count has to be limited to the
             // three characters left before it is added to the start.
             s = s.mid(2, INT_MAX);
             return 0;
         },
         "cde", 0},
        {"mid(2)", "abcde",
         [](uti_string& s) {
             s = s.mid(2);
             return 0;
         },
         "cde", 0},
        {"mid(-7)", "abcde",
         [](uti_string& s) {
             s = s.mid(-7);
             return 0;
         },
         "abcde", 0},
        {"mid(9)", "abcde",
         [](uti_string& s) {
             s = s.mid(9);
             return 0;
         },
         "", 0},
        {"left(9)", "abcde",
         [](uti_string& s) {
             s = s.left(9);
             return 0;
         },
         "abcde", 0},
        {"left(2)", "abcde",
         [](uti_string& s) {
             s = s.left(2);
             return 0;
         },
         "ab", 0},
        {"left(-1)", "abcde",
         [](uti_string& s) {
             s = s.left(-1);
             return 0;
         },
         "", 0},
        {"deleteat(3,10)", "abcde", [](uti_string& s) { return s.deleteat(3, 10); }, "abc", 5},
        {"deleteat(-1,2)", "abcde", [](uti_string& s) { return s.deleteat(-1, 2); }, "cde", 5},
        {"deleteat(1,INT_MAX)", "abcde", [](uti_string& s) { return s.deleteat(1, INT_MAX); }, "a", 5},
        {"deleteat(5,1)", "abcde", [](uti_string& s) { return s.deleteat(5, 1); }, "abcde", 5},
        {"deleteat(1,0)", "abcde", [](uti_string& s) { return s.deleteat(1, 0); }, "abcde", 5},
        {"insert(99)", "abcde", [](uti_string& s) { return s.insert(99, 'x'); }, "abcdex", 6},
        {"insert(-3)", "abcde", [](uti_string& s) { return s.insert(-3, 'x'); }, "xabcde", 6},
        {"insert(2)", "abcde", [](uti_string& s) { return s.insert(2, 'x'); }, "abxcde", 6},
        {"insert into empty", "", [](uti_string& s) { return s.insert(0, 'x'); }, "x", 1},
        {"replace aa", "aaa", [](uti_string& s) { return s.replace("aa", "b"); }, "ba", 1},
        {"replace removes", "banana", [](uti_string& s) { return s.replace("a", nullptr); }, "bnn", 3},
        {"replace grows", "aXa", [](uti_string& s) { return s.replace("a", "xyz"); }, "xyzXxyz", 2},
        {"replace an", "banana", [](uti_string& s) { return s.replace("an", "AN"); }, "bANANa", 2},
        {"replace empty old", "abc", [](uti_string& s) { return s.replace("", "x"); }, "abc", 0},
        {"replace null old", "abc", [](uti_string& s) { return s.replace(nullptr, "x"); }, "abc", 0},
        {"replace none", "abc", [](uti_string& s) { return s.replace("z", "x"); }, "abc", 0},
        {"replace all", "aaaa", [](uti_string& s) { return s.replace("aa", ""); }, "", 2},
        {"appendsz null", "ab",
         [](uti_string& s) {
             // Null and empty text both append nothing.
             s.appendsz(nullptr);
             s.appendsz("");
             return 0;
         },
         "ab", 0},
        {"append empty", "ab",
         [](uti_string& s) {
             s.append(uti_string());
             return 0;
         },
         "ab", 0},
        {"makeupper", "abc-Z\xe9z",
         [](uti_string& s) {
             // Only ASCII letters are raised; the byte 0xE9 keeps its value whatever character set
             // it belongs to.
             s.makeupper();
             return 0;
         },
         "ABC-Z\xe9Z", 0},
        {"setat", "abc", [](uti_string& s) { return s.setat(2, 'Z'); }, "abZ", 2},
        {"strip", "a\\b\\c",
         [](uti_string& s) {
             // Everything up to and including the last separator goes. Text without a separator
             // stays whole, and text that ends in one becomes empty.
             s.stripthroughlast('\\');
             return 0;
         },
         "c", 0},
        {"strip none", "abc",
         [](uti_string& s) {
             s.stripthroughlast('\\');
             return 0;
         },
         "abc", 0},
        {"strip trailing", "ab\\",
         [](uti_string& s) {
             s.stripthroughlast('\\');
             return 0;
         },
         "", 0},
    };
    for (const Case& c : cases) {
        uti_string s(c.input);
        int r = c.op(s);
        EXPECT_EQ(stringstr(s), c.expected) << c.name;
        EXPECT_EQ(r, c.result) << c.name;
        // The terminator is checked apart from the text, since the comparison above goes by length
        // and would not notice a missing one.
        EXPECT_EQ(s.c_str()[s.getlength()], '\0') << c.name;
    }
}

TEST(UtiString, PopToken) {
    struct Case {
        const char* input;
        const char* sep;
        const char* token;
        const char* rest;
    };
    const Case cases[] = {
        {"a,b,c", ",", "a", "b,c"},     {"abc", ",", "abc", ""}, {",a", ",", "", "a"},
        {"a,", ",", "a", ""},           {"", ",", "", ""},       {"say hello there", " ", "say", "hello there"},
        {"a::b::c", "::", "a", "b::c"}, {"abc", "", "abc", ""}, // an empty separator never matches
        {"abc", nullptr, "abc", ""},
    };
    for (const Case& c : cases) {
        uti_string s(c.input);
        // poptoken returns the text before the first separator and removes both from the string.
        // Without a match the whole text is the token and the string ends up empty.
        uti_string token = s.poptoken(c.sep);
        EXPECT_EQ(stringstr(token), c.token) << c.input;
        EXPECT_EQ(stringstr(s), c.rest) << c.input;
    }
}

TEST(UtiString, CountAndGetTokens) {
    struct Case {
        const char* input;
        const char* sep;
        std::vector<std::string> tokens;
    };
    // Tokens are counted by popping until nothing is left, so a separator at the end adds no
    // token: "a," has one, "," has one empty token and ",," has two. An empty token in the middle
    // counts.
    const Case cases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {"a,", ",", {"a"}},
        {"", ",", {}},
        {"abc", ",", {"abc"}},
        {",", ",", {""}},
        {",,", ",", {"", ""}},
        {"skins.brx|panel.s16", "|", {"skins.brx", "panel.s16"}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases) {
        uti_string s(c.input);
        EXPECT_EQ(s.counttokens(c.sep), static_cast<int>(c.tokens.size())) << c.input;
        for (size_t i = 0; i < c.tokens.size(); ++i)
            EXPECT_EQ(stringstr(s.gettoken(static_cast<int>(i), c.sep)), c.tokens[i]) << c.input << " #" << i;
        // An index equal to the count, a negative one and INT_MAX all give empty text, so a caller
        // cannot tell a missing token from an empty one without counttokens().
        EXPECT_EQ(stringstr(s.gettoken(static_cast<int>(c.tokens.size()), c.sep)), "") << c.input;
        EXPECT_EQ(stringstr(s.gettoken(-1, c.sep)), "") << c.input;
        EXPECT_EQ(stringstr(s.gettoken(INT_MAX, c.sep)), "") << c.input;
        EXPECT_EQ(stringstr(s), c.input); // works on a copy
    }
}

// counttokens and gettoken must agree with popping tokens off a copy, for every short text.
TEST(UtiString, TokenQueriesAgreeWithPopping) {
    const char alphabet[] = {'a', ',', ';'};
    // Longer separators can overlap themselves: in ",,," the first two characters match ",,", and
    // the single "," left over is a token of its own.
    const char* seps[] = {",", ",,", "a,", ";a;"};
    std::vector<std::string> texts = {""};
    // Builds every text of up to 6 characters from the alphabet, 1 + 3 + 9 + 27 + 81 + 243 + 729 =
    // 1093 in all. The range from first to last covers the texts of the previous length, and last
    // is fixed before the loop appends to the vector.
    for (size_t len = 1, first = 0; len <= 6; ++len) {
        size_t last = texts.size();
        for (size_t i = first; i < last; ++i)
            for (char c : alphabet) texts.push_back(texts[i] + c);
        first = last;
    }
    for (const std::string& t : texts) {
        for (const char* sep : seps) {
            // Popping uses up its string, so the expected tokens come from a copy and the queries
            // run on a fresh string.
            uti_string copy(t.c_str());
            std::vector<std::string> popped;
            while (copy.getlength() > 0) popped.push_back(stringstr(copy.poptoken(sep)));
            uti_string s(t.c_str());
            ASSERT_EQ(s.counttokens(sep), static_cast<int>(popped.size())) << t << " " << sep;
            for (size_t i = 0; i < popped.size(); ++i)
                ASSERT_EQ(stringstr(s.gettoken(static_cast<int>(i), sep)), popped[i]) << t << " " << sep;
        }
    }
}

TEST(UtiString, FormatIsExactWhateverTheArguments) {
    // Formats the same arguments with snprintf as the reference. The buffer must be larger than
    // the longest result compared, or the reference itself would be cut.
    auto expect = [](const char* fmt, auto... args) {
        char ref[4096];
        std::snprintf(ref, sizeof ref, fmt, args...);
        return std::string(ref);
    };
    std::string longarg(500, 'q');
    uti_string s;
    s.format("[%s]", longarg.c_str());
    EXPECT_EQ(stringstr(s), "[" + longarg + "]");
    // This prints 301 digits, a point and 6 decimals, 308 characters from a very short format, so
    // the room needed cannot be estimated from the format's length.
    s.format("%f", 1e300);
    EXPECT_EQ(stringstr(s), expect("%f", 1e300));
    EXPECT_GT(s.getlength(), 300);
    // The asterisk takes the width from the arguments: 1000 columns, of which 998 are spaces
    // before "42".
    s.format("%*d", 1000, 42);
    EXPECT_EQ(s.getlength(), 1000);
    EXPECT_EQ(stringstr(s), std::string(998, ' ') + "42");
    s.format("%-6.3s|%c|%#x|%5.1f|%%|%lld", "abcdef", 'z', 255, 2.25, -9000000000LL);
    EXPECT_EQ(stringstr(s), expect("%-6.3s|%c|%#x|%5.1f|%%|%lld", "abcdef", 'z', 255, 2.25, -9000000000LL));
    s.format("%s", "");
    EXPECT_EQ(s.getlength(), 0);
    s.format(nullptr);
    EXPECT_EQ(s.getlength(), 0);
}

TEST(UtiString, GetBufferGivesRoomAndKeepsTheLength) {
    uti_string a("ab");
    uti_string b(a);
    // getbuffer() has to unshare at the call, because later writes through p bypass the string and
    // could not do so. The length stays 2 although there is room for at least 10.
    char* p = b.getbuffer(10);
    EXPECT_GE(b.getcapacity(), 10);
    EXPECT_EQ(b.getlength(), 2);
    EXPECT_STREQ(p, "ab");
    p[0] = 'Z';
    EXPECT_EQ(stringstr(b), "Zb");
    EXPECT_EQ(stringstr(a), "ab");
    uti_string e;
    // The static block belongs to all empty strings and must not be written, so even a request for
    // 0 bytes has to give e a counted block of its own.
    e.getbuffer(0)[0] = 0; // writable even for the empty string
    EXPECT_GE(e.getrefcount(), 1);
}

// Copies travel between threads; every thread copies, writes and drops its copies of one
// shared string. Run under ThreadSanitizer as well.
TEST(UtiString, SharedBlocksAcrossThreads) {
    uti_string shared("network player name");
    std::vector<std::thread> threads;
    std::atomic<int> bad{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared, &bad, t] {
            for (int i = 0; i < 5000; ++i) {
                uti_string mine(shared);
                uti_string other;
                other = mine;
                // Odd rounds write to a copy while the other threads still read the same block,
                // and even rounds only take and drop references. The write must not show in mine.
                if (i % 2) other.appendchar(static_cast<char>('0' + t));
                if (!uti_string_equalsz(mine, "network player name")) ++bad;
            }
        });
    }
    // The threads hold references to shared and bad, so all of them must end before either is
    // checked or goes out of scope.
    for (auto& th : threads) th.join();
    EXPECT_EQ(bad.load(), 0);
    // A count of 1 shows that each reference taken in the 4 * 5000 rounds was given back exactly
    // once.
    EXPECT_EQ(shared.getrefcount(), 1);
    EXPECT_EQ(stringstr(shared), "network player name");
}

} // namespace
