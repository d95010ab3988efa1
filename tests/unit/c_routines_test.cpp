// c_routines_test.cpp -- setup.exe's own memory and string routines give what
// the C library gives, over random texts and the edges that differ most often:
// bytes above 127, overlapping moves both ways, a search for the terminator,
// empty needles and sets.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

extern "C" {
void *cr_memcpy(void *, const void *, size_t);
void *cr_memmove(void *, const void *, size_t);
void *cr_memset(void *, int, size_t);
int cr_memcmp(const void *, const void *, size_t);
void *cr_memchr(const void *, int, size_t);
size_t cr_strlen(const char *);
size_t cr_strnlen(const char *, size_t);
int cr_strcmp(const char *, const char *);
int cr_strncmp(const char *, const char *, size_t);
char *cr_strchr(const char *, int);
char *cr_strrchr(const char *, int);
size_t cr_strcspn(const char *, const char *);
char *cr_strstr(const char *, const char *);
}

static int Sign(int v) { return (v > 0) - (v < 0); }

// A short text over a small alphabet (so that searches and comparisons hit),
// with bytes above 127 among its letters.
static std::vector<char> RandomText(std::mt19937 &rng, size_t most)
{
    static const char letters[] = { 'a', 'b', 'c', '\\', (char)0x80, (char)0xE9, (char)0xFF };
    std::vector<char> text(rng() % (most + 1));
    for (char &c : text)
        c = letters[rng() % sizeof letters];
    text.push_back(0);
    return text;
}

TEST(CRoutines, CopiesFillsAndMovesAsTheLibraryDoes) {
    std::mt19937 rng(20261219);
    for (int round = 0; round < 30000; round++) {
        SCOPED_TRACE(round);
        uint8_t ours[96], theirs[96];
        for (size_t i = 0; i < sizeof ours; i++)
            ours[i] = theirs[i] = (uint8_t)rng();
        size_t from = rng() % 48, to = rng() % 48, n = rng() % 49;
        switch (round % 3) {
        case 0:   // apart: from the first half into the second
            ASSERT_EQ(ours + 48 + to / 2, cr_memcpy(ours + 48 + to / 2, ours + from / 2, n / 2));
            memcpy(theirs + 48 + to / 2, theirs + from / 2, n / 2);
            break;
        case 1:   // overlapping either way, or not at all
            ASSERT_EQ(ours + to, cr_memmove(ours + to, ours + from, n));
            memmove(theirs + to, theirs + from, n);
            break;
        default: {
            int value = (int)(rng() % 768) - 256;   // stored as unsigned char
            ASSERT_EQ(ours + to, cr_memset(ours + to, value, n));
            memset(theirs + to, value, n);
            break;
        }
        }
        ASSERT_EQ(0, memcmp(ours, theirs, sizeof ours));
    }
}

TEST(CRoutines, ComparesAndSearchesAsTheLibraryDoes) {
    std::mt19937 rng(1999);
    for (int round = 0; round < 30000; round++) {
        SCOPED_TRACE(round);
        std::vector<char> a = RandomText(rng, 12), b = RandomText(rng, 12), set = RandomText(rng, 3);
        if (round % 4 == 0)
            b = a;                                   // equal texts
        else if (round % 4 == 1 && a.size() > 2)
            b.assign(a.begin(), a.end() - 2), b.push_back(0);   // a proper prefix
        const char *s = a.data(), *t = b.data();
        size_t n = rng() % 16;
        int c = (round % 7 == 0) ? 0 : (int)(signed char)set[0];   // now and then the terminator

        EXPECT_EQ(strlen(s), cr_strlen(s));
        EXPECT_EQ(strnlen(s, n), cr_strnlen(s, n));
        EXPECT_EQ(Sign(strcmp(s, t)), Sign(cr_strcmp(s, t)));
        EXPECT_EQ(Sign(strncmp(s, t, n)), Sign(cr_strncmp(s, t, n)));
        size_t common = std::min(a.size(), b.size());
        EXPECT_EQ(Sign(memcmp(s, t, std::min(n, common))), Sign(cr_memcmp(s, t, std::min(n, common))));
        EXPECT_EQ(memchr(s, c, a.size()), cr_memchr(s, c, a.size()));
        EXPECT_EQ(strchr(s, c), cr_strchr(s, c));
        EXPECT_EQ(strrchr(s, c), cr_strrchr(s, c));
        EXPECT_EQ(strcspn(s, set.data()), cr_strcspn(s, set.data()));
        EXPECT_EQ(strstr(s, set.data()), cr_strstr(s, set.data()));
        EXPECT_EQ(strstr(s, t), cr_strstr(s, t));
        if (HasFailure())
            break;
    }
}

TEST(CRoutines, EdgesTheLibraryDefines) {
    const char text[] = "a\\b\\c";
    EXPECT_EQ(text + 5, cr_strchr(text, 0));          // the terminator is found
    EXPECT_EQ(text + 5, cr_strrchr(text, 0));
    EXPECT_EQ(text, cr_strstr(text, ""));             // an empty needle is at the start
    EXPECT_EQ(5u, cr_strcspn(text, ""));              // an empty set spans the text
    EXPECT_GT(cr_strcmp("\xE9", "e"), 0);             // bytes compare unsigned
    EXPECT_GT(cr_memcmp("\x80", "\x7F", 1), 0);
    EXPECT_EQ(0, cr_strncmp("abc", "abd", 2));
    EXPECT_EQ(nullptr, cr_memchr(text, 'z', sizeof text));
}
