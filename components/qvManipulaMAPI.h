#pragma once

#include <string>
#include <vector>

// One mail program of the desktop.
struct TJclMapiClient {
    std::string ClientName; // its name as the desktop shows it
    std::string ClientPath; // the program it runs
    std::string RegKeyName; // where the desktop records it: its desktop file id
    bool Valid = false;     // the program is there to run
};

// The mail programs of the desktop: the applications whose desktop entries
// (in the XDG application folders, the user's first) handle "mailto:"
// links. An entry the user's folder hides, or an id already seen in an
// earlier folder, is left out. The list may be empty.
class TJclSimpleMapi {
public:
    TJclSimpleMapi();

    int ClientCount() const { return static_cast<int>(m_clients.size()); }
    // Raises Exception for an index outside the list.
    const TJclMapiClient& Client(int index) const;

private:
    std::vector<TJclMapiClient> m_clients;
};

// Copies the name, program path, key name and valid flag of the client at
// index of the list (Exception for an index outside it).
void GetClient(const TJclSimpleMapi& mapi, TJclMapiClient& client, int index);
