#pragma once

// The real main window in the test process: a fixture that makes and frees
// it with the sound output recorded and the link's login pause shortened,
// data files made by the data-file code, and the simulator's scenario file.
#include "comm/LinkTimings.h"
#include "components/SoundOutput.h"
#include "components/qvPanelDisplay.h"
#include "core/Instrumento.h"
#include "core/Language.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorList.h"
#include "core/ServidorLocal.h"
#include "core/SkinMessage.h"
#include "core/UConfiguracao.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/InterfaceUsuario.h"
#include "ui/Languages_form1.h"
#include "viewers/ManipulaModelosVwr.h"

#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace test {

// Records what the alarm-sound player asks of the sound output.
class RecordingOutput : public TSoundOutput {
public:
    void PlayFile(const std::string&) override { ++plays; }
    void StopAll() override { ++stops; }
    int plays = 0;
    int stops = 0;
};

// One second of 8-bit silence.
inline std::string Wave()
{
    std::string s(44, '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>(v >> (8 * i));
    };
    std::memcpy(&s[0], "RIFF", 4);
    put32(4, 36 + 8000);
    std::memcpy(&s[8], "WAVEfmt ", 8);
    put32(16, 16);
    s[20] = 1;
    s[22] = 1;
    put32(24, 8000);
    put32(28, 8000);
    s[32] = 1;
    s[34] = 8;
    std::memcpy(&s[36], "data", 4);
    put32(40, 8000);
    s.append(8000, '\x80');
    return s;
}

class MainWindowTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        m_timings = LinkTimings();
        LinkTimings().LoginPause = std::chrono::milliseconds(0);
        m_sound = SetSoundOutput(&sound);
        ManipulaModelos = new TManipulaModelos(nullptr);
        MakeForm();
    }
    void TearDown() override
    {
        FreeForm();
        delete ManipulaModelos;
        ManipulaModelos = nullptr;
        SetSoundOutput(m_sound);
        LinkTimings() = m_timings;
        ViewerTest::TearDown();
    }
    void MakeForm()
    {
        form = std::make_unique<TForm1>();
        Form1 = form.get();
    }
    void FreeForm()
    {
        if (!form)
            return;
        script.Answer(mrOk);
        form->CloseDataFile();
        form.reset();
        Form1 = nullptr;
    }
    // A data file with one local server pointing at the port.
    std::string MakeDataFile(const std::string& name, int port, const std::string& password = {},
                             bool askToClose = false)
    {
        const std::string path = dir.File(name);
        const Language language(Form1Table, Form1TableRows, 2);
        TManipulaDadosDB data(&language);
        EXPECT_TRUE(data.Open(path)) << data.GetLastError();
        TServidorLocal server;
        server.Name = "Loja " + name;
        server.SetHost("127.0.0.1");
        server.SetPort(port);
        server.SetUser("operador");
        server.SetPassword("segredo");
        EXPECT_TRUE(data.AddServer(server)) << data.GetLastError();
        if (!password.empty()) {
            TConfiguracao config(&data);
            EXPECT_TRUE(config.Load());
            config.AdmPassword = EncryptStoredText(password);
            config.PwToClose = askToClose;
            EXPECT_TRUE(config.Save());
        }
        return path;
    }
    void WriteScenario(const std::string& json)
    {
        // A new file, so the simulator sees another modification time.
        const std::string temp = scenario + ".new";
        std::ofstream(temp) << json;
        QThread::msleep(20);
        std::rename(temp.c_str(), scenario.c_str());
    }
    TServidorLocal* FirstServer() { return dynamic_cast<TServidorLocal*>(form->Servers->Get(0)); }
    // Answers the next password prompt with the text (and OK).
    void AnswerPassword(const QString& password)
    {
        test::OnNextModal([password](QWidget* prompt) {
            test::Type(prompt, "Codigo", password);
            test::Child<QPushButton>(prompt, "Button1")->click();
        });
    }

    RecordingOutput sound;
    TMessageScript script;
    std::unique_ptr<TForm1> form;
    std::string scenario = dir.File("scenario.json");

private:
    TLinkTimings m_timings;
    TSoundOutput* m_sound = nullptr;
};

// One poll of a site: panels with a reading, "N/R" and "---", rows the
// window skips, and one alarm on the first instrument.
inline const char* const kScenario = R"({"profile": 2, "instruments": [
  {"endereco": 1, "id": 11, "status": 0, "descricao": "Congelados", "modelo": 16, "tipo": 0, "Temperatura": -185},
  {"endereco": 2, "id": 12, "status": 3, "descricao": "Resfriados", "modelo": 16, "tipo": 0, "Temperatura": 40},
  {"endereco": 3, "id": 13, "status": 1, "descricao": "Antecamara", "modelo": 16, "tipo": 0, "Temperatura": 0},
  {"endereco": 4, "id": 14, "status": 0, "descricao": "Sem painel", "modelo": 99},
  {"endereco": 5, "id": 15, "status": 0, "descricao": "Defeituoso", "modelo": 16, "tipo": 0, "Temperatura": "x7"},
  {"endereco": 248, "id": 16, "status": 0, "descricao": "Fora", "modelo": 16},
  {"endereco": 6, "id": 17, "status": 5, "descricao": "Ignorado", "modelo": 16}],
 "alarms": [{"addr": 1, "msg": "Temperatura alta", "extra": "-14.5"}, {"addr": 9, "msg": "Sem instrumento"}]})";

inline std::string DisplayText(TInstrumento* instrument, int panel)
{
    return test::Text(*instrument->FindDisplay<TqvPanelDisplay>(panel), "Temperatura");
}

} // namespace test
