// The scale objects made by their registered name.
#include <gtest/gtest.h>

#include "OxbelUI/Scale.h"

using OxbelUI::IScale;

TEST(Scale, MadeByNameCopiesAndCompares) {
    // The name is spelled out here and taken from ScaleClassName below, so changing the registered
    // text makes this creation fail.
    OxObj::CPtr<IScale> percent = OxObj::CreateObject<IScale>(u"OxbalUI.Scale");
    ASSERT_FALSE(percent.IsNull());
    percent->Set(OxbelUI::SK_Percent, 250);
    OxObj::CPtr<IScale> copy = OxObj::CreateObject<IScale>(OxbelUI::ScaleClassName);
    copy->CopyFrom(*percent);
    EXPECT_EQ(copy->GetKind(), OxbelUI::SK_Percent);
    EXPECT_EQ(copy->GetValue(), 250);
    EXPECT_TRUE(copy->IsEqual(*percent));
    // Only the copy moves to 200; percent stays at 250, so the two must differ.
    copy->SetValue(200);
    EXPECT_FALSE(copy->IsEqual(*percent));
    // Fits compare by kind alone.
    percent->Set(OxbelUI::SK_FitWidth, 1);
    copy->Set(OxbelUI::SK_FitWidth, 7);
    EXPECT_TRUE(copy->IsEqual(*percent));
}
