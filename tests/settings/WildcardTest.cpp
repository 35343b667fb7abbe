/*
 * Runs a table of name and mask pairs through MatchesMask, each row as a test of its own, and
 * compares the answer with the one the row expects.
 */
#include <gtest/gtest.h>

#include "base/Wildcard.h"

namespace imagesaver::testing {
namespace {

struct MaskCase {
  const char* name;
  const char* mask;
  bool matches;
};

class Masks : public ::testing::TestWithParam<MaskCase> {};

// A plain end ("*.jpg") and masks with further wildcards alike: ASCII case
// ignored, "*" taking any run (none too), "?" one character.
TEST_P(Masks, MatchAsAFolderListingDoes) {
  // Names the pair on failure, since gtest shows a struct without a printer as raw bytes.
  EXPECT_EQ(MatchesMask(GetParam().name, GetParam().mask), GetParam().matches)
      << GetParam().name << " against " << GetParam().mask;
}

// A mask has to cover the whole name: "x.jpg.jpg" fits "*.jpg" only when "*" takes "x.jpg" instead
// of stopping before the first ".jpg". The dot is an ordinary character, so "*.*" turns down
// "abc".
INSTANTIATE_TEST_SUITE_P(
    Cases, Masks,
    ::testing::Values(MaskCase{"b.JPG", "*.jpg", true}, MaskCase{".jpg", "*.jpg", true},
                      MaskCase{"jpg", "*.jpg", false}, MaskCase{"a.jpgx", "*.jpg", false},
                      MaskCase{"a.jpg.txt", "*.jpg", false}, MaskCase{"x.jpg.jpg", "*.jpg", true},
                      MaskCase{"\xC3\x84.jpg", "*.JPG", true}, MaskCase{"", "*", true}, MaskCase{"a", "*", true},
                      MaskCase{"a.jpeg", "*.j?g", false}, MaskCase{"a.JPG", "*.j?g", true},
                      MaskCase{"IMG_1.jpg", "img*.jpg", true}, MaskCase{"DSC_1.jpg", "img*.jpg", false},
                      MaskCase{"a.b.c", "*.*", true}, MaskCase{"abc", "*.*", false},
                      MaskCase{"a.jpg", "a.jpg", true}, MaskCase{"ab.jpg", "a.jpg", false}));

}  // namespace
}  // namespace imagesaver::testing
