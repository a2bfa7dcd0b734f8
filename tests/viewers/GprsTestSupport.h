#pragma once

// What the viewer tests of the GPRS side share: a viewer's alarm variables as
// plain rows, and a GPRS server whose instruments, one of each model given,
// are stored in an open data file, to see what ApplyGprsFrame changes and
// stores.

#include "core/EstruturaAlarmesGprs.h"
#include "core/Instrumento.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "tests/core/DataFileSupport.h"
#include "viewers/VwrBaseInstrument.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace test {

// One TqvAlarmVariavelGprs: name, data type, position, decimals, mask.
struct GprsVariable {
    std::string name;
    int type, position, decimals, mask;
    bool operator==(const GprsVariable&) const = default;
};

// The variables the viewer lists for an instrument of that "tipo".
inline std::vector<GprsVariable> GprsVariables(const TVwrBaseInstrument& viewer, int tipo)
{
    TInstrumento instrument;
    instrument.Tipo = tipo;
    TqvAlarmVariaveisGprsList list;
    viewer.GetGprsAlarmVariables(&list, &instrument);
    std::vector<GprsVariable> got;
    for (int i = 0; i < list.Count(); ++i) {
        const TqvAlarmVariavelGprs* v = list.Get(i);
        got.push_back({v->Nome, v->TipoDado, v->PosPacote, v->CasasDecimais, v->Mascara});
    }
    return got;
}

class StoredInstrumentsTest : public datafile::DataFileTest {
protected:
    // One instrument per model, at the model's code as its address, with
    // "tipo" 5 and "tipo2" 6; the data file becomes the open one.
    void Store(std::initializer_list<int> models)
    {
        OpenFile();
        server.Name = "G";
        server.Phone = "1";
        ASSERT_TRUE(db->AddServer(server));
        for (int model : models) {
            auto* instrument = new TInstrumento;
            instrument->Description = "I" + std::to_string(model);
            instrument->Address = model;
            instrument->Model = model;
            instrument->Tipo = 5;
            instrument->Tipo2 = 6;
            server.AddInstrument(instrument);
            ASSERT_TRUE(db->AddInstrument(*instrument));
        }
        ManipulaDadosDB = db.get();
    }
    void TearDown() override { ManipulaDadosDB = nullptr; }

    TInstrumento* Instrument(int model) const { return server.FindInstrument(model); }
    // The type fields as the data file holds them.
    std::pair<int, int> Stored(int model)
    {
        TServidorGprs reloaded;
        reloaded.Id = server.Id;
        EXPECT_TRUE(db->LoadInstruments(reloaded));
        const TInstrumento* found = reloaded.FindInstrument(model);
        return found ? std::pair {found->Tipo, found->Tipo2} : std::pair {-99, -99};
    }

    TServidorGprs server;
};

} // namespace test
