#pragma once

#include <string>

class TStream;
class TbsSkinData;

// The program's skin in stored, compressed form: what a skin data takes its
// looks from, and what the program hands to a plug-in so that its windows
// wear the same skin. The form is our own: zlib-compressed "name=colours"
// lines under a first line naming the skin.
class TbsCompressedStoredSkin {
public:
    std::string FileName = "Option2.skn";

    // Keeps the looks of a skin data.
    void Store(const TbsSkinData& skin);
    // Gives the stored looks to a skin data; false (nothing changed) when
    // nothing is stored.
    bool ApplyTo(TbsSkinData& skin) const;
    bool Empty() const { return m_compressed.empty(); }

    // Writes the stored skin at the stream's position.
    void SaveToCompressStream(TStream& stream) const;
    // Reads a stored skin from the stream's position to its end; false, the
    // stored skin unchanged, when the bytes are not one.
    bool LoadFromCompressStream(TStream& stream);

private:
    std::string m_compressed;
};
