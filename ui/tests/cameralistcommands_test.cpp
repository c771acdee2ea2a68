// The camera-list commands with a scripted prompter, scripted editor hooks and a real camera
// manager on a temporary base folder.
#include "ui/cameralist/cameralistcommands.h"

#include <fstream>

#include <gtest/gtest.h>

#include "engine/cameralist/cameradefinitionsfile.h"
#include "engine/manager/webcamsdef.h"
#include "engine/settings/tregconfig.h"
#include "platform/error.h"
#include "platform/files.h"
#include "testing/scriptedprompter.h"
#include "testing/temphome.h"
#include "ui/cameracommands.h"
#include "ui/tests/fakestationview.h"
#include "ui/tests/stationkit.h"

namespace {

namespace fs = std::filesystem;
using namespace vdl::ui;
using vdl::engine::twebcamsettings;
using vdl::engine::WebcamsDef;

void Touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

class CameraListTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        fs::create_directories(Home());
        testkit::WriteCameras(Home(), {"Piha", "Katu", "Halli"});
        manager_ = std::make_unique<vdl::engine::twebcammanager>(
            context_, Base(), context_.Extra1, context_.Config, testkit::IdleFactory());
        manager_->LoadCameras();
        commands_.SetManager(manager_.get());
        view_.on_select = [this](int n) { context_.CurrentCamera = n; };
        context_.CurrentCamera = 1;
        commands_.Hooks().EditCamera = [this](twebcamsettings& record, bool is_new) {
            edits_.push_back({record.Name(), is_new});
            if (edit_throws_) throw vdl::platform::VdlError("editor failed");
            if (!edit_answer_) return false;
            record.SetName(edit_name_);
            return true;
        };
        commands_.Hooks().QuickBarOpen = [] { return false; };
        commands_.Hooks().ClearQuickBarList = [this] { hooks_called_.push_back("clear-quick-bar"); };
        commands_.Hooks().FillMultiCamGrid = [this] { hooks_called_.push_back("fill-multicam"); };
    }
    void TearDown() override {
        commands_.SetManager(nullptr);
        manager_.reset();
        TempHome::TearDown();
    }
    std::string Base() const { return Home().string() + "/"; }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (int n = 1; n <= manager_->Count(); ++n)
            if (auto* c = manager_->CameraByIndex(n)) out.push_back(c->Settings()->Name());
        return out;
    }
    std::vector<std::string> StoredNames() const {
        std::vector<std::string> out;
        for (const auto& r : WebcamsDef::InFolder(Home()).LoadCameras())
            out.push_back(r.settings.Name());
        return out;
    }

    vdl::engine::tmaincontext context_;
    vdl::testing::ScriptedPrompter prompter_;
    testkit::FakeStationView view_;
    PasswordGates gates_{context_, prompter_, {}};
    CameraListCommands commands_{context_, gates_, prompter_, view_, {}};
    std::unique_ptr<vdl::engine::twebcammanager> manager_;
    struct Edit {
        std::string name;
        bool is_new;
    };
    std::vector<Edit> edits_;
    bool edit_answer_ = false;
    bool edit_throws_ = false;
    std::string edit_name_ = "Uusi";
    std::vector<std::string> hooks_called_;
};

// A confirmed new camera is appended to the list and to webcams.def; cancelled, nothing is
// added; either way the last camera becomes the current one. Running cameras refuse it.
TEST_F(CameraListTest, NewCameraAddsOnConfirmAndSelectsTheLastCamera) {
    context_.CurrentCamera = 1;
    commands_.New1Click();
    ASSERT_EQ(edits_.size(), 1u);
    EXPECT_TRUE(edits_[0].is_new);
    EXPECT_EQ(edits_[0].name, "Cam004");
    EXPECT_EQ(manager_->Count(), 3);
    EXPECT_EQ(view_.selected, 3);

    edit_answer_ = true;
    commands_.New1Click();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Piha", "Katu", "Halli", "Uusi"}));
    EXPECT_EQ(StoredNames(), Names());
    EXPECT_EQ(view_.selected, 4);
    EXPECT_EQ(view_.loaded_count, 4);

    manager_->StartCamera(1, 0);
    commands_.New1Click();
    EXPECT_EQ(prompter_.Texts("message"), std::vector<std::string>{kStopBeforeNew});
    EXPECT_EQ(edits_.size(), 2u);
    manager_->StopAll();

    // Without an editor the command is not offered and does nothing.
    commands_.Hooks().EditCamera = {};
    EXPECT_FALSE(commands_.Available(CameraListCommands::Command::New));
    commands_.New1Click();
    EXPECT_EQ(edits_.size(), 2u);
}

// A running camera is stopped for the edit and started again in the mode it ran in, whether
// the edit is confirmed, cancelled or fails.
TEST_F(CameraListTest, EditRestartsARunningCameraInItsModeOnEveryWayOut) {
    struct Row {
        bool answer, throws;
        std::string name_after;
    };
    const Row rows[] = {{false, false, "Piha"}, {true, false, "Etupiha"}, {false, true, "Etupiha"}};
    for (const Row& row : rows) {
        manager_->StartCamera(1, vdl::engine::kModeMotion);
        ASSERT_TRUE(manager_->CameraByIndex(1)->Running.load());
        edit_answer_ = row.answer;
        edit_throws_ = row.throws;
        edit_name_ = "Etupiha";
        if (row.throws)
            EXPECT_THROW(commands_.Edit2Click(), vdl::platform::VdlError);
        else
            commands_.Edit2Click();
        auto* camera = manager_->CameraByIndex(1);
        EXPECT_TRUE(camera->Running.load());
        EXPECT_EQ(camera->EffectiveMode(), vdl::engine::kModeMotion);
        EXPECT_EQ(camera->Settings()->Name(), row.name_after);
        EXPECT_FALSE(edits_.back().is_new);
        manager_->StopAll();
    }
    EXPECT_EQ(StoredNames().front(), "Etupiha");
}

// Deleting the current camera with its pictures removes its folder; a folder that holds
// anything else (here a mask) stays, the operator is told, and the list is reloaded anyway.
TEST_F(CameraListTest, DeleteCurrentCleansTheFolderOrTellsWhyItStays) {
    Touch(Home() / "Piha" / "2024010112.mjpg");
    Touch(Home() / "Katu" / "lastpic.jpg");
    Touch(Home() / "Katu" / "mask.bmp");
    prompter_.AnswerNext(Answer::Yes);
    prompter_.AnswerNext(Answer::Yes);
    commands_.Deletecurrentwebcam1Click();
    EXPECT_EQ(prompter_.Texts("ask").front(), "Oletko varma että haluat poistaa" "Piha ?");
    EXPECT_FALSE(fs::exists(Home() / "Piha"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Katu", "Halli"}));
    EXPECT_TRUE(fs::exists(Home() / "webcams.bak"));

    context_.CurrentCamera = 1;
    prompter_.AnswerNext(Answer::Yes);
    prompter_.AnswerNext(Answer::Yes);
    commands_.Deletecurrentwebcam1Click();
    EXPECT_EQ(prompter_.Texts("message"),
              std::vector<std::string>{"Ongelma hakemistoa poistettaessa :" + Base() +
                                       "Katu-- Poista käsin"});
    EXPECT_TRUE(fs::exists(Home() / "Katu" / "mask.bmp"));
    EXPECT_FALSE(fs::exists(Home() / "Katu" / "lastpic.jpg"));
    EXPECT_EQ(Names(), std::vector<std::string>{"Halli"});
    EXPECT_EQ(view_.selected, 1);
    EXPECT_EQ(hooks_called_.back(), "fill-multicam");

    // "No" to the first question deletes nothing.
    prompter_.AnswerNext(Answer::No);
    commands_.Deletecurrentwebcam1Click();
    EXPECT_EQ(Names(), std::vector<std::string>{"Halli"});
}

// A camera folder that is a link out of the base folder is never cleaned: the files behind it
// stay, the operator is told, and the marked cameras are still deleted.
TEST_F(CameraListTest, DeleteSelectedNeverCleansThroughALink) {
    const fs::path outside = Home().parent_path() / "muualla";
    Touch(outside / "tärkeä.jpg");
    fs::remove_all(Home() / "Katu");
    fs::create_directory_symlink(outside, Home() / "Katu");
    Touch(Home() / "Halli" / "x.jpg");
    manager_->CameraByIndex(2)->Marked = true;
    manager_->CameraByIndex(3)->Marked = true;
    prompter_.AnswerNext(Answer::Yes);
    prompter_.AnswerNext(Answer::Yes);
    commands_.Deleteselectedwebcams1Click();
    EXPECT_TRUE(fs::exists(outside / "tärkeä.jpg"));
    EXPECT_FALSE(fs::exists(Home() / "Halli"));
    EXPECT_EQ(prompter_.Texts("message"),
              std::vector<std::string>{"Ongelma hakemistoa poistettaessa :" + Base() +
                                       "Katu-- Poista käsin"});
    EXPECT_EQ(Names(), std::vector<std::string>{"Piha"});
    EXPECT_EQ(StoredNames(), Names());
}

// "Poista kaikki kamerat..." answered Yes then No: webcams.def goes (kept as webcams.bak),
// every folder and picture stays, the camera bar keeps no buttons.
TEST_F(CameraListTest, DeleteAllKeepsTheBackupAndTheFolders) {
    const auto before = vdl::platform::ReadWholeFile(Home() / "webcams.def");
    Touch(Home() / "Piha" / "lastpic.jpg");
    prompter_.AnswerNext(Answer::Yes);
    prompter_.AnswerNext(Answer::No);
    commands_.Deleteallwebcams1Click();
    EXPECT_FALSE(fs::exists(Home() / "webcams.def"));
    EXPECT_EQ(vdl::platform::ReadWholeFile(Home() / "webcams.bak"), before);
    EXPECT_TRUE(fs::exists(Home() / "Piha" / "lastpic.jpg"));
    EXPECT_EQ(manager_->Count(), 0);
    EXPECT_EQ(hooks_called_, std::vector<std::string>{"clear-quick-bar"});

    commands_.Deleteallwebcams1Click();
    EXPECT_EQ(prompter_.Texts("message"), std::vector<std::string>{kNoCamerasToDelete});
}

// Loading definitions adds the whole records and reports the unusable names and the cut-off
// last record; loading the active file itself adds its cameras once.
TEST_F(CameraListTest, ImportAddsWholeRecordsAndReports) {
    std::vector<std::uint8_t> bytes;
    for (const std::string name : {"Ovi", "", "Piha2"}) {
        auto r = twebcamsettings::DefaultSettings("x");
        r.SetName(name);
        bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
    }
    bytes.resize(bytes.size() + 500, 0);
    vdl::platform::AtomicReplace(Home() / "tuonti.def", bytes);
    prompter_.ChoosePathNext((Home() / "tuonti.def").string());
    commands_.ImportCameraDefinitions1Click();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Piha", "Katu", "Halli", "Ovi", "Piha2"}));
    EXPECT_EQ(prompter_.Texts("message"),
              (std::vector<std::string>{std::string(vdl::engine::kImportUnusableNames) + "#2",
                                        std::string(vdl::engine::kImportCutOff) + "500 tavua"}));
    EXPECT_EQ(prompter_.LastFileChoice().default_name, "webcams.def");

    prompter_.ChoosePathNext((Home() / "webcams.def").string());
    commands_.ImportCameraDefinitions1Click();
    EXPECT_EQ(manager_->Count(), 10);
    EXPECT_EQ(WebcamsDef::InFolder(Home()).Count(), 10);
}

// Saving the definitions onto the base folder's own file, in any letter case, is refused;
// an existing other file needs Yes before it is replaced.
TEST_F(CameraListTest, ExportRefusesTheActiveFileInAnyCase) {
    const auto active = vdl::platform::ReadWholeFile(Home() / "webcams.def");
    prompter_.ChoosePathNext((Home() / "WebCams.DEF").string());
    commands_.ExportCameraDefintions1Click();
    EXPECT_EQ(prompter_.Texts("message"),
              std::vector<std::string>{std::string(vdl::engine::kExportOntoActive)});
    EXPECT_EQ(vdl::platform::ReadWholeFile(Home() / "webcams.def"), active);

    Touch(Home() / "vanha.def");
    prompter_.ChoosePathNext((Home() / "vanha.def").string());
    prompter_.AnswerNext(Answer::No);
    commands_.ExportCameraDefintions1Click();
    EXPECT_EQ(vdl::platform::ReadWholeFile(Home() / "vanha.def")->size(), 1u);
    prompter_.ChoosePathNext((Home() / "vanha.def").string());
    prompter_.AnswerNext(Answer::Yes);
    commands_.ExportCameraDefintions1Click();
    EXPECT_EQ(vdl::platform::ReadWholeFile(Home() / "vanha.def"), active);
}

// The refresh and the recording mode go to the marked cameras only, taken as they are.
TEST_F(CameraListTest, MarkedCamerasTakeRefreshAndModeAsGiven) {
    manager_->CameraByIndex(2)->Marked = true;
    std::vector<int> offered;
    commands_.Hooks().AskRefresh = [&](int s) -> std::optional<int> {
        offered.push_back(s);
        return -5;
    };
    commands_.Hooks().AskRecordMode = [&](int m) -> std::optional<int> {
        offered.push_back(m);
        return vdl::engine::kModeNoMotion;
    };
    commands_.Changerefreshrateforselectedwebcams1Click();
    commands_.Changesavesettingsforselectedwebcams1Click();
    EXPECT_EQ(offered, (std::vector<int>{30, 0}));
    const auto stored = WebcamsDef::InFolder(Home()).Read(1);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Refresh(), -5);
    EXPECT_EQ(stored->RecordMode(), vdl::engine::kModeNoMotion);
    EXPECT_NE(WebcamsDef::InFolder(Home()).Read(0)->Refresh(), -5);
    EXPECT_EQ(WebcamsDef::InFolder(Home()).Read(0)->RecordMode(), 0);
}

// A refused administrator password ends every command before it changes anything.
TEST_F(CameraListTest, RefusedGateChangesNothing) {
    context_.Extra1.SetUseAdminPassword(true);
    context_.Extra1.SetAdminPassword(vdl::engine::tregconfig::ScrambleText("hauki"));
    const std::function<void()> commands[] = {
        [this] { commands_.New1Click(); },
        [this] { commands_.Deleteallwebcams1Click(); },
        [this] { commands_.SelectWebcamFolder1Click(); },
        [this] { commands_.ImportCameraDefinitions1Click(); },
    };
    for (const auto& command : commands) {
        prompter_.TypeNext("ahven");
        EXPECT_THROW(command(), vdl::platform::VdlError);
    }
    EXPECT_TRUE(edits_.empty());
    EXPECT_EQ(manager_->Count(), 3);
    EXPECT_TRUE(fs::exists(Home() / "webcams.def"));
    EXPECT_EQ(prompter_.Count("folder") + prompter_.Count("open"), 0);
}

// A new base folder: the manager loads its cameras, the context keeps it for the close, the
// header command shows the current camera's header file.
TEST_F(CameraListTest, NewBaseFolderLoadsItsCameras) {
    const fs::path other = Home() / "toinen";
    fs::create_directories(other);
    testkit::WriteCameras(other, {"Varasto"});
    prompter_.ChoosePathNext(other.string());
    commands_.SelectWebcamFolder1Click();
    EXPECT_EQ(manager_->BaseFolder(), other.string() + "/");
    EXPECT_EQ(context_.CameraFolder.CameraBaseFolder(), other.string() + "/");
    EXPECT_EQ(Names(), std::vector<std::string>{"Varasto"});
    EXPECT_EQ(view_.selected, 1);

    std::vector<std::pair<std::string, std::string>> shown;
    commands_.Hooks().ShowTextFile = [&](const std::string& path, const std::string& title) {
        shown.emplace_back(path, title);
    };
    commands_.Showlastheader1Click();
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{
                         {other.string() + "/Varasto/header.txt", "Header display - Varasto"}}));

    manager_->StartCamera(1, 0);
    commands_.SelectWebcamFolder1Click();
    EXPECT_EQ(prompter_.Texts("message"), std::vector<std::string>{kStopBeforeFolder});
}

}  // namespace
