#include <gtest/gtest.h>

#include "Core/Objects/ImageObjectClassifier.h"

namespace {

// The object classifiers that the word building of the picture stages uses, as the
// module's start-up registers them.
class CPictureTestEnvironment : public testing::Environment {
public:
    void SetUp() override { RegisterGeneralImageObjectClassifiers(); }
};

const testing::Environment* const environment = testing::AddGlobalTestEnvironment(new CPictureTestEnvironment);

} // namespace
