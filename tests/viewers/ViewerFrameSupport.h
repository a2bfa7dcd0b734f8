#pragma once

// A GPRS server in an open data file, for the viewers' frame rules: its
// instruments are stored, and what the data file holds of their type fields
// is read back.

#include "core/Instrumento.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "tests/core/DataFileSupport.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace test {

class StoredInstrumentsTest : public datafile::DataFileTest {
protected:
    void TearDown() override { ManipulaDadosDB = nullptr; }

    // Opens the data file with the GPRS server stored in it.
    void OpenServer()
    {
        OpenFile();
        server.Name = "G";
        server.Phone = "1";
        ASSERT_TRUE(db->AddServer(server));
        ManipulaDadosDB = db.get();
    }
    // Opens the data file and stores one instrument per model, at the model's address.
    void Store(std::initializer_list<int> models)
    {
        OpenServer();
        for (int model : models)
            Add(model, model);
    }
    // A stored instrument of the model at the address, with tipo 5 and tipo2 6.
    TInstrumento* Add(int model, int address)
    {
        auto* instrument = new TInstrumento;
        instrument->Description = "I" + std::to_string(address);
        instrument->Address = address;
        instrument->Model = model;
        instrument->Tipo = 5;
        instrument->Tipo2 = 6;
        server.AddInstrument(instrument);
        EXPECT_TRUE(db->AddInstrument(*instrument));
        return instrument;
    }
    TInstrumento* Instrument(int address) const { return server.FindInstrument(address); }
    // The type fields as the data file holds them.
    std::pair<int, int> Stored(int address)
    {
        TServidorGprs reloaded;
        reloaded.Id = server.Id;
        EXPECT_TRUE(db->LoadInstruments(reloaded));
        const TInstrumento* found = reloaded.FindInstrument(address);
        return found ? std::pair {found->Tipo, found->Tipo2} : std::pair {-99, -99};
    }

    TServidorGprs server;
};

} // namespace test
