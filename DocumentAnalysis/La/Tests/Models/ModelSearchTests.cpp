/*
 * Exercises the best-first search over document model generators: how one generator guards its
 * life cycle, how the OR generator chooses which child to ask, and how proposed instances are
 * ranked and handed out. Scripted children return preset qualities and record their requests, so
 * the tests can see which child was asked and in what order. A child is asked while its upper
 * bound lies above the threshold, which the best instance found so far raises. The last tests take
 * the comparator by itself, with the insert position and the search through wrappers that build on
 * it or on the instances.
 */
#include <gtest/gtest.h>

#include "Models/Search/DocumentModelInstanceComparator.h"
#include "Models/Search/OrDocumentModelGenerator.h"
#include "Page/Results/FoundBlock.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "TestSupport/ScriptedModels.h"

namespace {

// The context keeps the bare pointer from store.Get(), while the store member holds the object.
// Declaring store first makes it outlive the context, since members are destroyed in reverse
// order.
class ModelSearch : public ::testing::Test {
protected:
    OxObj::CPtr<CImagesAndObjectsStore> store = new CImagesAndObjectsStore(nullptr, OxObj::CRect(0, 0, 100, 100));
    CDocumentModelContext context;

    void SetUp() override {
        context.Region = Rgn::CRegion(OxObj::CRect(0, 0, 100, 100));
        context.Store = store.Get();
        // The log is shared by all scripted generators and survives from test to test, so it must
        // be emptied before each one reads its front or compares it whole.
        CScriptedGenerator::Log().clear();
    }
    // The tests pass the bare pointer to AddGenerator and go on reading counters and the stopped
    // state through it. The default priority of 512 equals the generators' own default.
    CScriptedGenerator* Scripted(std::vector<int> qualities, const std::string& name, int priority = 512) {
        return new CScriptedGenerator(store.Get(), std::move(qualities), name, priority);
    }
    OxObj::CPtr<CScriptedInstance> Instance(int quality, const std::string& name = "") {
        return new CScriptedInstance(store.Get(), quality, name);
    }
};

// A plain OR generator over scripted children, initialised over the context.
class COrOfScripted : public COrDocumentModelGenerator {};

// Before InitOnce the bound is the maximum, and both asking and requesting raise an internal
// error. Stop returns whether the generator had been stopped before, hence false and then true.
// InitOnce on a stopped generator leaves it uninitialised, and its bound drops to 0.
TEST_F(ModelSearch, GeneratorLifecycleGuards) {
    CScriptedGenerator generator(store.Get(), {300});
    EXPECT_EQ(generator.CurrentUpperBound(), CQuality::Maximum);
    EXPECT_NE(InternalErrorSourceOf([&] { generator.CanGenerate(); }), "");
    EXPECT_NE(InternalErrorSourceOf([&] { generator.GetNextInstance(); }), "");

    EXPECT_FALSE(generator.Stop());
    EXPECT_TRUE(generator.Stop());
    generator.InitOnce(context, nullptr);
    EXPECT_FALSE(generator.IsInitialized());
    EXPECT_EQ(generator.CurrentUpperBound(), 0);
}

TEST_F(ModelSearch, ThresholdIsStrictAndRequestsAreGuarded) {
    CScriptedGenerator generator(store.Get(), {300});
    generator.InitOnce(context, nullptr);
    // A bound equal to the threshold is not enough: 300 against 300 yields nothing, 300 against
    // 299 yields the instance. The refused request does not use up the scripted 300.
    generator.SetThreshold(300);
    EXPECT_FALSE(generator.CanGenerate());
    EXPECT_TRUE(generator.GetNextInstance().IsNull());
    generator.SetThreshold(299);
    EXPECT_TRUE(generator.CanGenerate());
    EXPECT_EQ(generator.GetNextInstance()->GetQuality(), 300);

    // Every request counts, answered or not: the 10,001st is an internal error.
    for (int i = 3; i <= CDocumentModelGenerator::MaxRequests; i++) {
        // Counting starts at 3 because two requests were made above, one refused and one answered;
        // CanGenerate does not count. The loop ends exactly at MaxRequests.
        generator.GetNextInstance();
    }
    EXPECT_NE(InternalErrorSourceOf([&] { generator.GetNextInstance(); }), "");
}

TEST_F(ModelSearch, InstanceCachesQualityAndAdjustsByWeight) {
    OxObj::CPtr<CScriptedInstance> instance = Instance(1023);
    EXPECT_EQ(instance->GetAdjustedQuality(), 1023);
    // The adjusted quality is quality * weight / 1024, rounded down: 1023 * 512 / 1024 gives 511.
    // At the default weight of 1024 it equals the quality.
    instance->SetWeight(512);
    EXPECT_EQ(instance->GetAdjustedQuality(), 511);
    // The quality was computed and kept by the first call, so a later change of the script goes
    // unseen and the computation count stays at 1.
    instance->SetScriptedQuality(10);
    EXPECT_EQ(instance->GetQuality(), 1023);
    EXPECT_EQ(instance->QualityComputations, 1);
    EXPECT_EQ(instance->GetResult().Get(), instance->GetResult().Get());

    EXPECT_NE(InternalErrorSourceOf([&] { CScriptedInstance bad(nullptr, 1); }), "");
    // A null store is refused by the constructor, but an unset quality is noticed when GetQuality
    // is called.
    EXPECT_NE(InternalErrorSourceOf([&] { Instance(CQuality::Unset)->GetQuality(); }), "");
}

// With no child to promise anything, the bound after initialisation is 0, not the maximum that an
// uninitialised scripted generator reports.
TEST_F(ModelSearch, OrWithoutChildrenYieldsNothing) {
    COrOfScripted generator;
    generator.InitOnce(context, nullptr);
    EXPECT_TRUE(generator.GetNextInstance().IsNull());
    EXPECT_EQ(generator.CurrentUpperBound(), 0);
}

TEST_F(ModelSearch, BranchAndBoundAsksOnlyChildrenThatCanBeatTheBest) {
    COrOfScripted generator;
    CScriptedGenerator* strong = Scripted({900, 100}, "strong");
    CScriptedGenerator* weak = Scripted({850}, "weak");
    // The weaker child is added first, so the bounds and not the order of adding must decide. The
    // strong child's 900 is asked first and its instance raises the threshold to 900, which the
    // weak child's 850 cannot pass.
    generator.AddGenerator(weak);
    generator.AddGenerator(strong);
    generator.InitOnce(context, nullptr);

    CDocumentModelInstancePtr best = generator.GetNextInstance();
    ASSERT_FALSE(best.IsNull());
    EXPECT_EQ(best->GetQuality(), 900);
    EXPECT_EQ(weak->Requests, 0);
    EXPECT_EQ(strong->Requests, 1);
    EXPECT_EQ(generator.GetThreshold(), 900);
    // Nothing left can beat 900.
    EXPECT_TRUE(generator.GetNextInstance().IsNull());
    EXPECT_EQ(weak->Requests, 0);
}

TEST_F(ModelSearch, EqualBoundsAskTheHigherPriorityFirst) {
    COrOfScripted generator;
    generator.AddGenerator(Scripted({600}, "plain"));
    // Both bounds are 600, and the child with priority 768 is added second, so its place at the
    // front of the log comes from the priority.
    generator.AddGenerator(Scripted({600}, "frame", 768));
    generator.InitOnce(context, nullptr);
    generator.GetNextInstance();
    ASSERT_FALSE(CScriptedGenerator::Log().empty());
    EXPECT_EQ(CScriptedGenerator::Log().front(), "frame");
}

TEST_F(ModelSearch, SurvivorStopsOthersAndLaterChildren) {
    COrOfScripted generator;
    CScriptedGenerator* first = Scripted({500}, "first");
    CScriptedGenerator* second = Scripted({400}, "second");
    generator.AddGenerator(first);
    generator.AddGenerator(second);
    generator.InitOnce(context, nullptr);
    // StopOthers records the survivor as well as stopping the present siblings: the second child's
    // bound falls from 400 to 0, the first keeps its 500, and a child added later is stopped on
    // arrival even though its 700 would be the highest.
    generator.StopOthers(first);
    EXPECT_EQ(second->CurrentUpperBound(), 0);
    EXPECT_EQ(first->CurrentUpperBound(), 500);
    CScriptedGenerator* late = Scripted({700}, "late");
    generator.AddGenerator(late);
    EXPECT_TRUE(late->IsStopped());
    EXPECT_NE(InternalErrorSourceOf([&] { generator.StopOthers(nullptr); }), "");
}

TEST_F(ModelSearch, ChildStoppingSiblingsEndsTheirSearch) {
    COrOfScripted generator;
    CScriptedGenerator* claimer = Scripted({300}, "claimer");
    // The claimer has the higher bound, 300 against 200, so it is asked first and stops its
    // sibling while producing its instance.
    claimer->StopSiblingsOnFirst = true;
    CScriptedGenerator* other = Scripted({200, 200}, "other");
    generator.AddGenerator(claimer);
    generator.AddGenerator(other);
    generator.InitOnce(context, nullptr);
    generator.GetNextInstance();
    // The zero count alone would also follow from the bounds, as 200 cannot beat 300; the stopped
    // flag and the survivor show that the claim itself took effect.
    EXPECT_EQ(other->Requests, 0);
    EXPECT_TRUE(other->IsStopped());
    EXPECT_EQ(generator.GetSurvivor(), claimer);
}

TEST_F(ModelSearch, EqualQualitiesAreHandedOutLastAddedFirst) {
    COrOfScripted generator;
    OxObj::CPtr<CScriptedInstance> a = Instance(400, "a");
    OxObj::CPtr<CScriptedInstance> b = Instance(400, "b");
    OxObj::CPtr<CScriptedInstance> c = Instance(300, "c");
    // The lower-rated c goes in between the two equals, so the result depends on the ranking as
    // well as on the order of adding: b, a, then c.
    generator.AddInstance(a.Get());
    generator.AddInstance(c.Get());
    generator.AddInstance(b.Get());
    EXPECT_EQ(generator.PopBestInstance().Get(), b.Get());
    EXPECT_EQ(generator.PopBestInstance().Get(), a.Get());
    EXPECT_EQ(generator.PopBestInstance().Get(), c.Get());
    EXPECT_TRUE(generator.PopBestInstance().IsNull());
}

TEST_F(ModelSearch, InsertingAboveABetterRatedInstanceLowersItsWeight) {
    COrOfScripted generator;
    OxObj::CPtr<CScriptedInstance> better = Instance(300);
    OxObj::CPtr<CScriptedInstance> preferred = Instance(200);
    generator.InsertInstance(better.Get(), 0);
    // The list runs from worst to best, so position 1 puts the 200 above the 300. The weight of
    // the better-rated instance is cut to 198, and 300 * 198 / 1024 = 58 no longer exceeds 200,
    // which keeps the adjusted qualities in list order.
    generator.InsertInstance(preferred.Get(), 1);
    EXPECT_EQ(preferred->GetWeight(), 1024);
    EXPECT_EQ(better->GetWeight(), 198);
    EXPECT_EQ(better->GetAdjustedQuality(), 58);
}

// An order that ranks every new proposal under those already stored (as the comparator
// may rank a reading rated low first).
class COrRankingFirstComeFirst : public COrDocumentModelGenerator {
public:
    // Position 0 is the bottom of the list, whose best instance stands last, so the first proposal
    // stays on top whatever its quality.
    void AddInstance(CDocumentModelInstance* instance) override { InsertInstance(instance, 0); }
};

// A child that hands out one reading holding pictures, promising the bound before.
class CPicturesGenerator : public CDocumentModelGenerator {
public:
    CPicturesGenerator(CImagesAndObjectsStore* store, int quality, int pictures, int bound, std::string name)
        : store(store), quality(quality), pictures(pictures), bound(bound), name(std::move(name)) {}

protected:
    void Initialize() override {}
    CDocumentModelInstancePtr GenerateNextInstance() override {
        asked = true;
        CScriptedGenerator::Log().push_back(name);
        auto* reading = new CScriptedReading(store, quality, -1, -1);
        reading->Name = name;
        for (int i = 0; i < pictures; i++) {
            // The pictures are 8 wide and start 10 apart, so they remain separate blocks: the
            // first spans 0 to 8, the second 10 to 18.
            reading->Blocks->AddBlock(new CFoundPictureBlock(Rgn::CRegion(OxObj::CRect(10 * i, 0, 10 * i + 8, 8))));
        }
        return reading;
    }
    // Once asked, the child promises 0, so the search has no reason to come back for a second
    // reading.
    CQuality GetQualityUpperBound() const override { return asked ? 0 : bound; }

private:
    CImagesAndObjectsStore* store;
    int quality, pictures, bound;
    std::string name;
    bool asked = false;
};

TEST_F(ModelSearch, AnAreasReadingReachesTheQualityAskedOrHoldsMorePicturesThanTheOneThatDoes) {
    // first: proposed first and ranked best; second: ranked under it, so its weight falls
    // under the search's threshold and the search hands it out no more. With no more
    // pictures than the second, a first rated under the quality wanted is no reading.
    struct Case {
        int firstQuality, firstPictures, secondQuality, secondPictures, wanted;
        const char* taken; // nullptr: no reading of the area rates the quality wanted
        int asked;         // a second rated under a first that reaches is never asked
    };
    // In the first case the 350 is under the 512 wanted, but its 3 pictures beat the 1 of the
    // second, which reaches 512, so the first is taken. With 1 picture each there is no reading.
    // In the last case the second has 500 and nobody reaches 512, so more pictures do not help.
    const Case cases[] = {
            {350, 3, 600, 1, 512, "first", 2}, {350, 1, 600, 1, 512, nullptr, 2}, {600, 0, 350, 3, 512, "first", 1},
            {350, 0, 600, 0, 300, "first", 2}, {350, 3, 500, 1, 512, nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstQuality << " with " << c.firstPictures << " over " << c.secondQuality
                                        << " with " << c.secondPictures << ", wanted " << c.wanted);
        CScriptedGenerator::Log().clear();
        COrRankingFirstComeFirst generator;
        // The first child promises 900 whatever it delivers, so it is asked before the second. The
        // second promises its true quality, so it is asked only if that exceeds what the first
        // delivered: 600 against 350 is asked, 350 against 600 is not.
        generator.AddGenerator(new CPicturesGenerator(store.Get(), c.firstQuality, c.firstPictures, 900, "first"));
        generator.AddGenerator(
                new CPicturesGenerator(store.Get(), c.secondQuality, c.secondPictures, c.secondQuality, "second"));
        generator.InitOnce(context, nullptr);
        CDocumentModelInstancePtr taken = generator.TakeReading(CQuality::Level(c.wanted));
        const std::vector<std::string> asked{"first", "second"};
        EXPECT_EQ(CScriptedGenerator::Log(), std::vector<std::string>(asked.begin(), asked.begin() + c.asked));
        if (c.taken == nullptr) {
            EXPECT_TRUE(taken.IsNull());
            continue;
        }
        ASSERT_FALSE(taken.IsNull());
        EXPECT_EQ(static_cast<CScriptedInstance*>(taken.Get())->Name, c.taken);
    }
}

// Sorting: bounds descending, then priority, stopped children last.
TEST_F(ModelSearch, SortPlacesBoundsThenPrioritiesFirst) {
    // The vector owns the generators and children holds bare pointers to them, so sorting moves
    // pointers and owned[2] still names the same generator afterwards.
    std::vector<std::unique_ptr<CScriptedGenerator>> owned;
    OxObj::CArray<CDocumentModelGenerator*> children;
    // The pair at 500 lists the lower priority first and the pair at 600 the higher one, so
    // leaving equal bounds in their input order would fail.
    const struct {
        int bound;
        int priority;
    } cases[] = {{100, 512}, {900, 512}, {0, 512},   {500, 512}, {500, 768}, {700, 512},
                 {300, 512}, {800, 512}, {200, 512}, {600, 768}, {600, 512}, {400, 512}};
    for (const auto& item : cases) {
        owned.push_back(std::make_unique<CScriptedGenerator>(
                store.Get(), item.bound ? std::vector<int>{item.bound} : std::vector<int>{}, "", item.priority));
        owned.back()->InitOnce(context, nullptr);
        children.Add(owned.back().get());
    }
    // The third entry has an empty script and is the one stopped, so it alone is expected at the
    // end.
    owned[2]->Stop();
    COrDocumentModelGenerator::SortGeneratorsByBound(children);
    for (int i = 1; i < children.Size(); i++) {
        const int previous = children[i - 1]->CurrentUpperBound();
        const int current = children[i]->CurrentUpperBound();
        EXPECT_GE(previous, current);
        if (previous == current) {
            EXPECT_GE(children[i - 1]->GetPriority(), children[i]->GetPriority());
        }
    }
    EXPECT_EQ(children.Last(), owned[2].get());
}

TEST_F(ModelSearch, CompareByQualityInterpolatesEachSide) {
    // The expected scores fit an eighth of each quality, cut to a whole number before subtracting:
    // 512 gives 64 and 256 gives 32, so the score is 32. 515 also gives 64, so it ties with 512.
    const struct {
        int first;
        int second;
        int expected;
    } cases[] = {{1024, 0, 128}, {0, 1024, -128}, {515, 512, 0}, {512, 256, 32}};
    for (const auto& item : cases) {
        // The temporary pointers returned by Instance live until the end of the full expression,
        // so the bare pointers stay valid during the comparison.
        EXPECT_EQ(CompareByQuality(context, Instance(item.first).Get(), Instance(item.second).Get()), item.expected)
                << item.first << " vs " << item.second;
    }
    EXPECT_NE(InternalErrorSourceOf([&] { CompareByQuality(context, nullptr, Instance(1).Get()); }), "");
    // Orientation 1 keeps the score's sign and 2 reverses it; 3 is refused with an internal error.
    EXPECT_EQ(OrientScore(1, 7), 7);
    EXPECT_EQ(OrientScore(2, 7), -7);
    EXPECT_NE(InternalErrorSourceOf([&] { OrientScore(3, 7); }), "");
}

TEST_F(ModelSearch, ComparatorTiesFallBackToAdjustedQuality) {
    const CDocumentModelInstanceComparator comparator(context);
    OxObj::CPtr<CScriptedInstance> a = Instance(515);
    OxObj::CPtr<CScriptedInstance> b = Instance(512);
    // The score is too coarse to part 515 from 512, so IsBetter decides by adjusted quality. Two
    // instances of 512 are not better than each other in either direction, as a strict order
    // requires.
    EXPECT_EQ(comparator.Compare(a.Get(), b.Get()), 0);
    EXPECT_TRUE(comparator.IsBetter(a.Get(), b.Get()));
    EXPECT_FALSE(comparator.IsBetter(b.Get(), a.Get()));
    OxObj::CPtr<CScriptedInstance> c = Instance(512);
    EXPECT_FALSE(comparator.IsBetter(b.Get(), c.Get()));
    EXPECT_FALSE(comparator.IsBetter(c.Get(), b.Get()));
}

TEST_F(ModelSearch, InsertPositionKeepsTheListOrdered) {
    const CDocumentModelInstanceComparator comparator(context);
    OxObj::CArray<CDocumentModelInstancePtr> list;
    EXPECT_EQ(comparator.FindInsertPosition(list, Instance(500).Get()), 0);
    for (int quality : {100, 400, 800}) {
        // The list element has to keep the instance alive, because the temporary from Instance is
        // gone after this statement.
        list.Add(Instance(quality).Get());
    }
    EXPECT_EQ(comparator.FindInsertPosition(list, Instance(50).Get()), 0);
    // The list ascends, so 500 goes after 100 and 400, at 2; 900 goes at 3, the list's size, which
    // means appending.
    EXPECT_EQ(comparator.FindInsertPosition(list, Instance(500).Get()), 2);
    EXPECT_EQ(comparator.FindInsertPosition(list, Instance(900).Get()), 3);
}

// A wrapper that the look-through passes, and one it does not.
class CLookThroughWrapper : public CScriptedInstance {
public:
    // The wrapper holds its inner instance for as long as it lives, so the pointer handed out by
    // GetLookThroughInner stays valid.
    CLookThroughWrapper(CImagesAndObjectsStore* store, CDocumentModelInstance* inner)
        : CScriptedInstance(store, 0), inner(inner) {}
    CDocumentModelInstance* GetLookThroughInner() const override { return inner.Get(); }

private:
    CDocumentModelInstancePtr inner;
};
// A type of its own is needed as the search target, since the wrappers are scripted instances too.
class CTargetInstance : public CScriptedInstance {
public:
    using CScriptedInstance::CScriptedInstance;
};

TEST_F(ModelSearch, LookThroughFindsTheModelUnderWrappers) {
    OxObj::CPtr<CTargetInstance> target = new CTargetInstance(store.Get(), 500);
    OxObj::CPtr<CLookThroughWrapper> inner = new CLookThroughWrapper(store.Get(), target.Get());
    OxObj::CPtr<CLookThroughWrapper> outer = new CLookThroughWrapper(store.Get(), inner.Get());
    // The search passes two wrappers, outer and then inner. An instance that is neither a target
    // nor a wrapper ends it with null.
    EXPECT_EQ(FindWrappedInstance<CTargetInstance>(outer.Get()), target.Get());
    EXPECT_EQ(FindWrappedInstance<CTargetInstance>(Instance(5).Get()), nullptr);
}

} // namespace
