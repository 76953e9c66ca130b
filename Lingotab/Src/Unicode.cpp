/*
 * Turns character names into characters, one at a time or as a whole set. A name of one visible
 * ASCII character stands for itself and is settled without a search; other names are looked up in
 * a constant table. Building a set runs each name through that same lookup, so both entry points
 * accept exactly the same names.
 */
#include "Lingotab/Unicode.h"

#include <cstring>

#include "OxObj/Exception.h"

namespace Unicode {

namespace {

// Names must be unique, as the first match wins, but two names may give one character: "bl" and
// "{" both yield 0x7B.
struct CNamedCharacter {
    const char* name;
    WCHAR character;
};

// Names of the characters beyond printable ASCII (which names itself).
const CNamedCharacter namedCharacters[] = {
        // Quotation marks and apostrophes.
        {"left_double_quotation_mark", 0x201C},
        {"right_double_quotation_mark", 0x201D},
        {"double_low_9_quotation_mark", 0x201E},
        {"double_high_reversed_9_quotation_mark", 0x201F},
        {"left_pointing_double_angle_quotation_mark", 0x00AB},
        {"right_pointing_double_angle_quotation_mark", 0x00BB},
        {"left_single_quotation_mark", 0x2018},
        {"right_single_quotation_mark", 0x2019},
        {"single_low_9_quotation_mark", 0x201A},
        {"single_high_reversed_9_quotation_mark", 0x201B},
        {"single_left_pointing_angle_quotation_mark", 0x2039},
        {"single_right_pointing_angle_quotation_mark", 0x203A},
        {"acute_accent", 0x00B4},
        // Dashes.
        {"hyphen", 0x2010},
        {"non_breaking_hyphen", 0x2011},
        {"figure_dash", 0x2012},
        {"en_dash", 0x2013},
        {"em_dash", 0x2014},
        {"soft_hyphen", 0x00AD},
        {"minus_sign", 0x2212},
        // Typographic marks.
        {"bl", 0x007B},   // left curly bracket
        {"br", 0x007D},   // right curly bracket
        {"dg", 0x00B0},   // degree sign
        {"dag", 0x2020},  // dagger
        {"ddag", 0x2021}, // double dagger
        {"prm", 0x2032},  // prime
        {"dprm", 0x2033}, // double prime
        {"blt", 0x2022},  // bullet
        {"middle_dot", 0x00B7},
        {"section_sign", 0x00A7},
        {"pilcrow_sign", 0x00B6},
        {"horizontal_ellipsis", 0x2026},
        // Geometric shapes.
        {"black_square", 0x25A0},
        {"white_square", 0x25A1},
        {"full_block", 0x2588},
        {"lozenge", 0x25CA},
        {"bullseye", 0x25CE},
        {"white_circle", 0x25CB},
        {"black_circle", 0x25CF},
        {"black_up_pointing_triangle", 0x25B2},
        {"white_up_pointing_triangle", 0x25B3},
        {"black_right_pointing_triangle", 0x25B6},
        {"white_right_pointing_triangle", 0x25B7},
        {"black_down_pointing_triangle", 0x25BC},
        {"white_down_pointing_triangle", 0x25BD},
        {"black_left_pointing_triangle", 0x25C0},
        {"white_left_pointing_triangle", 0x25C1},
        // Letter-like forms that recognisers confuse with strokes.
        {"_I", 0x0130}, // capital I with dot above
        {"_i", 0x0131}, // dotless i
};

} // namespace

// On failure the output argument is left as the caller set it. Null and empty names are turned
// away first, which also makes the later read of name[1] valid.
bool FindCharacterByName(const char* name, WCHAR& character) {
    if (name == nullptr || name[0] == 0) {
        return false;
    }
    // Starts after the space (0x20), so a single blank is not a name.
    const char firstPrintable = 0x21;
    const char lastPrintable = 0x7E;
    // The length test keeps longer names out of this shortcut: "I" gives 0x49 here, while "_I"
    // goes on to the table and gives 0x0130. Bytes above 0x7E fail the range test whether char is
    // signed or not.
    if (name[1] == 0 && name[0] >= firstPrintable && name[0] <= lastPrintable) {
        character = static_cast<WCHAR>(name[0]);
        return true;
    }
    for (const CNamedCharacter& named : namedCharacters) {
        if (std::strcmp(named.name, name) == 0) {
            character = named.character;
            return true;
        }
    }
    return false;
}

// The array must hold at least count entries; a count of zero or less gives an empty set. A null
// entry is treated like an unknown name.
OxObj::CUnicodeSet CreateSetFromNames(const char* const* names, int count) {
    OxObj::CUnicodeSet set;
    for (int i = 0; i < count; i++) {
        WCHAR character = 0;
        if (!FindCharacterByName(names[i], character)) {
            OX_INTERNAL_ERROR();
            // Should control come back from the error report, the name is skipped, so the
            // placeholder 0 is not added to the set.
            continue;
        }
        set.Add(character);
    }
    return set;
}

} // namespace Unicode
