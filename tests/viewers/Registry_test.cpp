// The model registry: which viewer serves which model code, shared objects,
// the splash step, and the language its viewers keep.
#include "core/SplashProgress.h"
#include "tests/viewers/ViewerTestSupport.h"
#include "viewers/ManipulaModelosVwr.h"
#include "viewers/VwrBaseInstrument.h"

#include <QPointer>

#include <map>
#include <set>
#include <string>

namespace {

// The viewer class of every model code that has one. Codes missing here have
// no viewer; the classes not built yet leave their codes nil for now.
const std::map<int, std::string> kClassOfCode = {
    {2, "TVwrDR705max"},     {3, "TVwrKV324max"},       {5, "TVwrKV356max"},     {6, "TVwrDR705time"},
    {8, "TVwrKV318J42"},     {10, "TVwrNBQ250"},        {11, "TVwrNBQ250"},      {12, "TVwrKV372Xt"},
    {13, "TVwrKV372Xt"},     {14, "TVwrBLD60max"},      {15, "TVwrHeliant2"},    {16, "TVwrKV318Xt"},
    {17, "TVwrKV324qsmb"},   {18, "TVwrSJ813"},         {19, "TVwrHeliant2v2"},  {20, "TVwrNBQ250"},
    {21, "TVwrNBQ250"},      {22, "TVwrPinbank"},       {23, "TVwrVaporel2"},    {24, "TVwrVectral"},
    {25, "TVwrNBQ270"},      {26, "TVwrGW71Xt"},        {27, "TVwrRegulor"},     {28, "TVwrWattrek"},
    {29, "TVwrCalorix"},     {30, "TVwrKV318dat"},      {31, "TVwrNBQ2800"},     {32, "TVwrKV356ultra"},
    {33, "TVwrVoltarisV2"},  {34, "TVwrVaporel4"},      {35, "TVwrHeliant2v3"},  {36, "TVwrKV356ultra"},
    {37, "TVwrDR745"},       {39, "TVwrKV283"},         {40, "TVwrEYT6400"},     {41, "TVwrOFK07"},
    {42, "TVwrHeliant2volt"}, {43, "TVwrNBQ260"},       {44, "TVwrKV372Xtv4"},   {45, "TVwrNBQ5200"},
    {46, "TVwrDR765"},       {47, "TVwrKV291"},         {49, "TVwrRelvane"},     {51, "TVwrNBQ2810"},
    {52, "TVwrKV372XtDAT"},  {53, "TVwrKV356ultraV3"},  {54, "TVwrNBQ130dat"},   {55, "TVwrVaporel4V3"},
    {56, "TVwrSunvolt"},     {59, "TVwrDR745V2"},       {60, "TVwrKV358"},       {61, "TVwrNBQ5201"},
    {65, "TVwrVoltarisV3"},  {67, "TVwrNBQ260v4"},      {68, "TVwrZE470"},       {72, "TVwrDR705Dat"},
    {73, "TVwrKV318NDat"},   {81, "TVwrGW82"},          {82, "TVwrKV372NDat"},   {83, "TVwrHeliant2N"},
};

// The classes built so far: each of their codes must have its viewer.
const std::set<std::string> kBuilt = {"TVwrKV318J42", "TVwrKV318Xt", "TVwrKV318dat", "TVwrKV318NDat", "TVwrKV324max",
                                      "TVwrKV324qsmb", "TVwrSJ813", "TVwrRegulor", "TVwrKV283", "TVwrZE470",
                                      "TVwrPinbank", "TVwrKV372Xt", "TVwrKV372Xtv4", "TVwrKV372XtDAT",
                                      "TVwrKV372NDat", "TVwrDR705max", "TVwrDR705time", "TVwrDR705Dat", "TVwrDR745",
                                      "TVwrDR745V2", "TVwrDR765", "TVwrCalorix", "TVwrOFK07", "TVwrHeliant2",
                                      "TVwrHeliant2v2", "TVwrHeliant2v3", "TVwrHeliant2volt", "TVwrSunvolt",
                                      "TVwrHeliant2N", "TVwrVectral", "TVwrVoltarisV2", "TVwrVoltarisV3",
                                      "TVwrRelvane", "TVwrWattrek", "TVwrEYT6400", "TVwrGW71Xt", "TVwrGW82",
                                      "TVwrNBQ130dat", "TVwrNBQ250", "TVwrNBQ260", "TVwrNBQ260v4", "TVwrNBQ270",
                                      "TVwrNBQ2800", "TVwrNBQ2810", "TVwrBLD60max", "TVwrKV291", "TVwrKV356max",
                                      "TVwrKV356ultra", "TVwrKV356ultraV3", "TVwrKV358", "TVwrVaporel2",
                                      "TVwrVaporel4", "TVwrVaporel4V3", "TVwrNBQ5200", "TVwrNBQ5201"};

// Counts the StepProgress calls and draws nothing, so a test can tell one step from none or from
// two.
class CountingSplash : public ISplashProgress {
public:
    void StepProgress() override { ++steps; }
    int steps = 0;
};

using RegistryTest = test::ViewerTest;

} // namespace

TEST_F(RegistryTest, EveryCodeFrom0To84GetsItsModelsViewerOrNil)
{
    // A map silently drops a repeated key, so a code typed twice in the table would lose its
    // second class. The size catches that and has to grow with each code added.
    ASSERT_EQ(kClassOfCode.size(), 60u);
    const TManipulaModelos registry(nullptr);
    std::map<std::string, const TVwrBaseInstrument*> objectOfClass;
    for (int code = 0; code <= 84; ++code) {
        const TVwrBaseInstrument* viewer = registry.GetViewer(code);
        const auto expected = kClassOfCode.find(code);
        // Codes 0 and 84 sit just outside the range on either side and test GetViewer alone; array
        // entry 0 has its own check after the loop.
        if (code >= 1 && code <= 83) {
            EXPECT_EQ(viewer, registry.Viewers()[static_cast<std::size_t>(code)]) << code;
        }
        // A code missing from the table, such as 7 or 9, must give nil. The loop then moves on,
        // because expected is the end iterator and must not be dereferenced below.
        if (expected == kClassOfCode.end()) {
            EXPECT_EQ(viewer, nullptr) << "code " << code;
            continue;
        }
        // A class outside kBuilt may still return nil, but if it does return an object, the checks
        // below apply to it as well.
        if (kBuilt.count(expected->second)) {
            EXPECT_NE(viewer, nullptr) << "code " << code;
        }
        // EXPECT_NE records a failure and carries on, so a nil viewer has to be skipped before
        // ClassName is called on it.
        if (!viewer)
            continue;
        EXPECT_EQ(viewer->ClassName(), expected->second) << "code " << code;
        // One object per class: codes that share a class share its object.
        const auto [known, inserted] = objectOfClass.emplace(expected->second, viewer);
        // emplace stores the pointer the first time a class turns up and otherwise returns the
        // entry already there. Code 10 stores the TVwrNBQ250 object; codes 11, 20 and 21 then find
        // it and must have returned the same pointer.
        EXPECT_TRUE(inserted || known->second == viewer) << "code " << code;
    }
    EXPECT_EQ(registry.Viewers()[0], nullptr);
    for (int code : {-1, 0, 7, 84, 1000})
        EXPECT_EQ(registry.GetViewer(code), nullptr) << code;
}

TEST_F(RegistryTest, StepsTheSplashScreenOnceAndClearsItsGlobalWhenFreed)
{
    CountingSplash splash;
    SplashProgress = &splash;
    auto* registry = new TManipulaModelos(nullptr);
    // The global is reset before the checks, since splash lives on the stack and would leave a
    // dangling pointer behind. The constructor is what runs while it is installed, so the step
    // comes from there.
    SplashProgress = nullptr;
    EXPECT_EQ(splash.steps, 1);
    EXPECT_EQ(registry->objectName(), QStringLiteral("ManipulaModelos"));
    // The test sets the global itself, so the null seen after the delete must come from the
    // registry's destruction.
    ManipulaModelos = registry;
    delete registry;
    EXPECT_EQ(ManipulaModelos, nullptr);
}

TEST_F(RegistryTest, IsFreedWithItsOwner)
{
    auto owner = std::make_unique<QObject>();
    // QPointer turns null when its QObject is destroyed, so the deletion by the parent can be seen
    // without touching freed memory.
    QPointer<TManipulaModelos> registry = new TManipulaModelos(owner.get());
    owner.reset();
    EXPECT_TRUE(registry.isNull());
}

TEST_F(RegistryTest, ViewersKeepTheLanguageOfTheirCreation)
{
    UseLanguage(1);
    const TManipulaModelos registry(nullptr);
    UseLanguage(2);
    const TVwrBaseInstrument* viewer = registry.GetViewer(16);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->BaseText("ALARMES_VIRTUAIS"), "Alarmes Virtuais");
    EXPECT_EQ(viewer->ClassText("TEMPERATURA"), "Temperatura");
    // A second registry built under language 2 gives the English text, which proves that the
    // switch took effect and that the first one really kept its Portuguese.
    const TManipulaModelos english(nullptr);
    EXPECT_EQ(english.GetViewer(16)->ClassText("TEMPERATURA"), "Temperature");
}
