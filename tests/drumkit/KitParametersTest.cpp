// The parameter tables agree with each other: names, owning voices, Level and Balance places, defaults.
#include <gtest/gtest.h>

#include <string>

#include "drumkit/KitParameters.h"

namespace {
const char* const kVoicePrefix[kKitVoiceCount] = {"BD", "SD", "LT", "MT", "HT", "RS", "CP", "CH", "OH", "CC", "RC"};

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
}  // namespace

// Each voice's Level is followed by its Balance; those two stay with the kit, every other parameter goes to
// the voice its name belongs to.
TEST(KitParameters, EveryParameterBelongsToTheVoiceItNames) {
    for (int voice = 0; voice < kKitVoiceCount; ++voice) {
        const std::string prefix = kVoicePrefix[voice];
        EXPECT_EQ(kParameterName[kVoiceLevelIndex[voice]], prefix + " Level");
        EXPECT_EQ(kParameterName[kVoiceLevelIndex[voice] + 1], prefix + " Balance");
    }
    for (int i = 0; i < kParameterCount; ++i) {
        const std::string name = kParameterName[i];
        const bool mixedByKit = EndsWith(name, " Level") || EndsWith(name, " Balance");
        if (mixedByKit) {
            EXPECT_EQ(kParameterVoice[i], -1) << name;
        } else {
            ASSERT_GE(kParameterVoice[i], 0) << name;
            EXPECT_EQ(name.substr(0, 2), kVoicePrefix[kParameterVoice[i]]) << name;
        }
    }
}

TEST(KitParameters, DefaultsAreLevelFullBalanceCentredAndSinglePrecisionWhereSet) {
    for (int voice = 0; voice < kKitVoiceCount; ++voice) {
        EXPECT_EQ(kParameterDefault[kVoiceLevelIndex[voice]], 1.0);
        EXPECT_EQ(kParameterDefault[kVoiceLevelIndex[voice] + 1], 0.5);
    }
    EXPECT_EQ(kParameterDefault[8], 0.4000000059604645);
    EXPECT_EQ(kParameterDefault[9], 0.800000011920929);
    EXPECT_EQ(kParameterDefault[28], 0.30000001192092896);
    EXPECT_EQ(kParameterDefault[31], 0.30000001192092896);
}
