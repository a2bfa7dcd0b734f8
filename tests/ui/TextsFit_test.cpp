// Every window's texts read whole in each of the four languages: no caption
// of a label, button, check box or group box is cut by its control or by the
// controls around it, and none lies under another control.
#include "core/GrupoServidor.h"
#include "core/HelpAbout.h"
#include "core/Instrumento.h"
#include "core/InstrumentoList.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorLocal.h"
#include "tests/ui/InstalledPlugins.h"
#include "tests/ui/TextFit.h"
#include "ui/AlarmesVirtuais.h"
#include "ui/CadAlarmeGprs.h"
#include "ui/CadGrupo.h"
#include "ui/CadServidor.h"
#include "ui/CfgViewer.h"
#include "ui/Configuracao.h"
#include "ui/EditarSenha.h"
#include "ui/GetSenha.h"
#include "ui/InstrumentosPerdidos.h"
#include "ui/MsgTimeoutConexGprs.h"
#include "ui/Parametros.h"
#include "ui/SelecServCad.h"
#include "ui/Splash.h"
#include "ui/TelaMonitor.h"

#include <QStackedWidget>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The faults of every page of the window: each page of each page control
// and notebook is shown in turn, the others on their current page.
std::vector<std::string> FaultsOnEveryPage(QWidget* window)
{
    // Text outside the page controls is measured again on every pass, so the set drops repeated
    // faults while the vector keeps the order in which they were first found.
    std::set<std::string> seen;
    std::vector<std::string> faults;
    // Laid out as shown, each page once it is the current one.
    window->show();
    // Pending layout requests are delivered first and the other events after them; otherwise the
    // check would measure the geometry of the page shown before.
    auto collect = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        for (std::string& fault : test::CutOrCoveredTexts(window))
            if (seen.insert(fault).second)
                faults.push_back(std::move(fault));
    };
    // This first pass also covers windows that have no pages at all.
    collect();
    for (QStackedWidget* pages : window->findChildren<QStackedWidget*>()) {
        const int current = pages->currentIndex();
        for (int page = 0; page < pages->count(); ++page) {
            // The check skips controls that are not visible to the window, so a page's texts are
            // measured only while that page is current.
            pages->setCurrentIndex(page);
            collect();
        }
        // Putting the page back means the next stack is checked against the window's initial
        // state. Two stacks of 3 and 2 pages thus take 1 + 3 + 2 = 6 passes, not one for each
        // combination.
        pages->setCurrentIndex(current);
    }
    return faults;
}

// What the windows are shown for: the server, module and group that the
// server, group and function dialogs need.
struct Subjects {
    // The dialogs are handed plain pointers to these objects, so a Subjects must outlive each form
    // made from it.
    TServidorLocal local;
    TServidorGprs module;
    TGrupoServidor group;
    TInstrumento instrument;
    TInstrumentoList lost{false};
};

// The name goes into the failure trace. The form is made only when make is called, so the static
// table creates no widget before the application and the language are ready.
struct Window {
    const char* name;
    std::function<std::unique_ptr<QWidget>(Subjects&)> make;
};

// For forms that need no subject; the unused parameter gives it the signature that Window::make
// expects.
template <class Form> std::unique_ptr<QWidget> Make(Subjects&)
{
    return std::make_unique<Form>();
}

const Window kWindows[] = {
    {"AlarmesVirtuais",
     [](Subjects&) {
         auto dialog = std::make_unique<TfrmAlarmesVirtuais>();
         dialog->SetExtraSlotsVisible(true);
         // All six slots are filled after the extra ones are made visible, because captions in
         // hidden slots would not be measured.
         for (int slot = 0; slot < 6; ++slot)
             dialog->SetupSlot(slot, true, "Temperatura", 1);
         return std::unique_ptr<QWidget>(std::move(dialog));
     }},
    {"CfgViewer", Make<TfrmCfgViewer>},
    {"SelecServCad", Make<TfrmSelecServCad>},
    {"CadServidor local",
     [](Subjects& subjects) {
         auto dialog = std::make_unique<TfrmCadServidor>();
         // The subject is set before the page is chosen, and both before FaultsOnEveryPage shows
         // the form.
         dialog->Servidor = &subjects.local;
         dialog->SetPage(0);
         return std::unique_ptr<QWidget>(std::move(dialog));
     }},
    {"CadServidor GPRS",
     [](Subjects& subjects) {
         // The same form class is listed a second time, now with a GPRS module as its subject and
         // starting on page 1.
         auto dialog = std::make_unique<TfrmCadServidor>();
         dialog->ServidorGprs = &subjects.module;
         dialog->SetPage(1);
         return std::unique_ptr<QWidget>(std::move(dialog));
     }},
    {"CadGrupo",
     [](Subjects& subjects) {
         auto dialog = std::make_unique<TfrmCadGrupo>();
         dialog->GrupoServidor = &subjects.group;
         return std::unique_ptr<QWidget>(std::move(dialog));
     }},
    {"Configuracao", Make<TfrmConfiguracao>},
    {"EditarSenha", Make<TfrmEditarSenha>},
    {"GetSenha", Make<TfrmGetSenha>},
    {"CadAlarmeGprs", Make<TfrmCadAlarmeGprs>},
    {"MsgTimeoutConexGprs",
     [](Subjects& subjects) {
         auto dialog = std::make_unique<TfrmMsgTimeoutConexGprs>();
         dialog->SetServidor(&subjects.module);
         return std::unique_ptr<QWidget>(std::move(dialog));
     }},
    {"Parametros",
     [](Subjects& subjects) {
         auto dialog = std::make_unique<TfrmParametros>();
         dialog->SetInstrumento(&subjects.instrument);
         return std::unique_ptr<QWidget>(std::move(dialog));
     }},
    {"InstrumentosPerdidos",
     [](Subjects& subjects) {
         auto dialog = std::make_unique<TfrmInstrumentosPerdidos>();
         dialog->Instrumentos = &subjects.lost;
         return std::unique_ptr<QWidget>(std::move(dialog));
     }},
    {"TelaMonitor", Make<TfrmTelaMonitor>},
    {"Sobre", Make<TSobre>},
    {"Splash", Make<TfrmSplash>},
};

// Indexed by the language number, so 1 is "pt-BR" and 4 is "fr". The empty entry at 0 only keeps
// the numbers aligned, as the suite runs 1 to 4.
const char* const kLanguages[] = {"", "pt-BR", "en", "es", "fr"};

class TextsFitTest : public test::InstalledPluginsTest, public ::testing::WithParamInterface<int> {};

} // namespace

TEST_P(TextsFitTest, NoTextOfAnyWindowIsCutOrCovered)
{
    // The language is chosen before any form is made, so each form is constructed in it.
    UseLanguage(GetParam());
    Subjects subjects;
    subjects.module.Name = "Loja 1";
    for (const Window& window : kWindows) {
        SCOPED_TRACE(window.name);
        // The form is destroyed at the end of each round, before the next window is made and
        // before the subjects go.
        const std::unique_ptr<QWidget> form = window.make(subjects);
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // every fault found.
        EXPECT_EQ(FaultsOnEveryPage(form.get()), std::vector<std::string>{}) << kLanguages[GetParam()];
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextsFitTest, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Test names may not contain a hyphen, so "pt-BR" is shortened to
                             // "pt"; the other codes are used as they are.
                             return std::string(kLanguages[info.param]) == "pt-BR" ? std::string("pt")
                                                                                    : kLanguages[info.param];
                         });
