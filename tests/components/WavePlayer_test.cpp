/*
 * Tests a player that holds a sound in memory, writes it to a temporary file to play it and
 * repeats it on a timer while active. The fixture puts a recording output in place of the real
 * one, so the tests can see which files were played, what they held and how often sound was
 * stopped. Sounds are WAV files built in memory, some with damaged headers. The last test goes
 * without the recorder and uses the real output.
 */
#include "components/SoundOutput.h"
#include "components/qvWavePlayer.h"
#include "platform/Exception.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Records what the player asks of the sound output.
class RecordingOutput : public TSoundOutput {
public:
    // Reads the file during the call, because the player deletes it when it stops and a later look
    // would find nothing.
    void PlayFile(const std::string& path) override
    {
        played.push_back(path);
        std::ifstream in(path, std::ios::binary);
        contents.assign(std::istreambuf_iterator<char>(in), {});
    }
    void StopAll() override { ++stops; }

    std::vector<std::string> played;
    std::string contents;
    int stops = 0;
};

class WavePlayerTest : public testing::Test {
protected:
    // The output is a member of the fixture, so the previous one must be put back before the
    // fixture is destroyed. Players are locals of the test bodies and are gone by then.
    void SetUp() override { m_previous = SetSoundOutput(&output); }
    void TearDown() override { SetSoundOutput(m_previous); }

    RecordingOutput output;

private:
    TSoundOutput* m_previous = nullptr;
};

// Writes the lowest byte first, as WAV requires, whatever the byte order of the machine. The
// string must already reach to at + 4.
void Put32(std::string& s, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}

void Put16(std::string& s, std::size_t at, std::uint32_t v)
{
    s[at] = static_cast<char>(v);
    s[at + 1] = static_cast<char>(v >> 8);
}

// A PCM WAV file of silence.
std::string Wave(double seconds, std::uint32_t rate, std::uint32_t bits, std::uint32_t channels)
{
    // Two seconds at 11025 Hz, 8 bits, mono make 2 * 11025 * 1 * 1 = 22050 bytes.
    const auto data = static_cast<std::uint32_t>(seconds * rate * channels * (bits / 8));
    std::string s(44, '\0');
    std::memcpy(&s[0], "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file, so a 44-byte header adds 36 to the
    // data.
    Put32(s, 4, 36 + data);
    std::memcpy(&s[8], "WAVE", 4);
    std::memcpy(&s[12], "fmt ", 4);
    Put32(s, 16, 16);
    Put16(s, 20, 1);
    Put16(s, 22, channels);
    Put32(s, 24, rate);
    Put32(s, 28, rate * channels * (bits / 8));
    Put16(s, 32, channels * (bits / 8));
    Put16(s, 34, bits);
    std::memcpy(&s[36], "data", 4);
    Put32(s, 40, data);
    // 8-bit samples are unsigned with their midpoint at 0x80, while 16-bit samples are signed and
    // silent at 0.
    s.append(data, bits == 8 ? '\x80' : '\0');
    return s;
}

// The stream is gone when this returns, so a test that plays afterwards also shows that the player
// holds the bytes itself.
void Load(TqvWavePlayer& player, const std::string& bytes)
{
    TMemoryStream stream(bytes);
    player.LoadFromStream(&stream);
}

} // namespace

TEST_F(WavePlayerTest, DurationComesFromTheHeader)
{
    // The expected duration is one less than the sound's whole seconds and stops at 0: 10 s gives
    // 9, while 1 s and 0 s both give 0.
    struct Case {
        double seconds;
        std::uint32_t rate, bits, channels, duration;
    } cases[] = {{1, 44100, 16, 1, 0}, {2, 11025, 8, 1, 1}, {10, 44100, 16, 2, 9}, {0, 8000, 8, 1, 0}};
    for (const Case& c : cases) {
        TqvWavePlayer player;
        Load(player, Wave(c.seconds, c.rate, c.bits, c.channels));
        EXPECT_TRUE(player.IsValidWave());
        EXPECT_EQ(player.GetDuration(), c.duration) << c.seconds << " s at " << c.rate;
    }
}

TEST_F(WavePlayerTest, BadHeadersHaveNoLength)
{
    // Rate, bits and channels are zeroed in turn; a length worked out by dividing by any of them
    // must not fail but come out as 0.
    std::string zeroRate = Wave(1, 8000, 8, 1);
    Put32(zeroRate, 24, 0);
    std::string zeroBits = Wave(1, 8000, 8, 1);
    Put16(zeroBits, 34, 0);
    std::string zeroChannels = Wave(1, 8000, 8, 1);
    Put16(zeroChannels, 22, 0);
    std::string tinySize = Wave(1, 8000, 8, 1);
    // A RIFF size of 3 is less than the 36 header bytes it should cover, so an unsigned
    // subtraction would wrap round to a huge length.
    Put32(tinySize, 4, 3);
    for (const std::string& bytes : {zeroRate, zeroBits, zeroChannels}) {
        TqvWavePlayer player;
        Load(player, bytes);
        EXPECT_EQ(player.GetDuration(), 0u);
    }
    TqvWavePlayer player;
    Load(player, tinySize);
    EXPECT_EQ(player.GetDuration(), 0u);

    // One file is a byte short of the 44-byte header, and the others each have one wrong tag, at
    // offset 0, 8 or 12.
    const std::string good = Wave(1, 8000, 8, 1);
    for (const std::string& bytes :
         {good.substr(0, 43), std::string("RIFX") + good.substr(4), good.substr(0, 8) + "WAVX" + good.substr(12),
          good.substr(0, 12) + "fmt_" + good.substr(16)}) {
        TqvWavePlayer bad;
        Load(bad, bytes);
        EXPECT_FALSE(bad.IsValidWave());
        EXPECT_EQ(bad.GetRepeatInterval(), 0);
    }
    TqvWavePlayer empty;
    EXPECT_EQ(empty.GetDuration(), 0u);
    EXPECT_FALSE(empty.IsValidWave());
}

TEST_F(WavePlayerTest, RepeatIntervalAddsThePause)
{
    TqvWavePlayer player;
    Load(player, Wave(2, 11025, 8, 1));
    // The pause is in seconds and the interval in milliseconds: (1 + 5) * 1000 = 6000. The pause
    // outlives the next load, which gives (0 + 5) * 1000.
    player.SetPause(5);
    EXPECT_EQ(player.GetRepeatInterval(), 6000);
    EXPECT_EQ(player.RepeatTimer().Interval(), 6000);
    Load(player, Wave(1, 44100, 16, 1));
    EXPECT_EQ(player.GetRepeatInterval(), 5000);
}

TEST_F(WavePlayerTest, PlayWritesAPrivateFileAndStopDeletesIt)
{
    TqvWavePlayer player;
    const std::string sound = Wave(2, 11025, 8, 1);
    Load(player, sound);
    player.SetActive(true);
    // Activating an active player must not start the sound again, so just one play is recorded
    // below.
    player.SetActive(true);
    ASSERT_TRUE(player.Active());
    ASSERT_EQ(output.played.size(), 1u);
    // Copied now because stopping clears the player's own name.
    const std::string file = player.TempFileName();
    EXPECT_EQ(output.played[0], file);
    EXPECT_EQ(output.contents, sound);
    const QFileInfo info(QString::fromStdString(file));
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("alarm_")));
    EXPECT_TRUE(info.fileName().endsWith(QStringLiteral(".wav")));
    EXPECT_EQ(info.fileName().size(), 19); // alarm_HHNNSSZZZ.wav
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Only the owner may read or write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    player.SetActive(false);
    EXPECT_FALSE(player.Active());
    EXPECT_EQ(player.TempFileName(), "");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file)));
    EXPECT_EQ(output.stops, 1);
    // Stopping a stopped player does not reach the output a second time.
    player.Stop();
    EXPECT_EQ(output.stops, 1);

    // The next activation writes the file again.
    player.Play();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(player.TempFileName())));
    EXPECT_EQ(output.contents, sound);
}

TEST_F(WavePlayerTest, ExistingFileIsNeverOverwritten)
{
    TqvWavePlayer first;
    TqvWavePlayer second;
    Load(first, Wave(1, 8000, 8, 1));
    Load(second, Wave(2, 8000, 8, 1));
    first.Play();
    // File names are built from the time, so two plays in quick succession may want the same one;
    // the second must then take another name.
    second.Play();
    EXPECT_NE(first.TempFileName(), second.TempFileName());
    std::ifstream in(first.TempFileName(), std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, Wave(1, 8000, 8, 1));
}

TEST_F(WavePlayerTest, InvalidSoundPlaysOnceAndNeverRepeats)
{
    TqvWavePlayer player;
    Load(player, "not a wave");
    player.Play();
    EXPECT_TRUE(player.Active());
    EXPECT_EQ(player.RepeatTimer().Interval(), 0);
    // Runs the event loop, in which a repeat timer started with interval 0 would fire many times.
    QTest::qWait(100);
    EXPECT_EQ(output.played.size(), 1u);
    EXPECT_EQ(output.contents, "not a wave");
}

TEST_F(WavePlayerTest, ActiveSoundRepeatsAfterItsInterval)
{
    TqvWavePlayer player;
    Load(player, Wave(2, 11025, 8, 1)); // 1 s by its header
    player.SetActive(true);
    QElapsedTimer clock;
    clock.start();
    // The limit of 5 s makes a missing repeat fail the test instead of hanging it.
    while (output.played.size() < 2 && clock.elapsed() < 5000)
        QTest::qWait(20);
    EXPECT_EQ(output.played.size(), 2u);
    // The clock starts after the first play and timers may fire slightly early, hence 900 ms for
    // an interval of 1000.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_EQ(output.played[1], player.TempFileName());
}

TEST_F(WavePlayerTest, LoadingStopsAndAMissingFileKeepsTheSound)
{
    TqvWavePlayer player;
    const std::string sound = Wave(1, 8000, 8, 1);
    Load(player, sound);
    player.Play();
    const std::string file = player.TempFileName();
    // The player stops before the file is found missing, but its old data is replaced only once
    // the new file can be read.
    EXPECT_THROW(player.LoadFromFile("/nonexistent/alarm.wav"), Exception);
    EXPECT_FALSE(player.Active());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file)));
    EXPECT_EQ(player.WaveData().Bytes(), sound);

    test::TempDir dir;
    const std::string path = dir.File("sound.wav");
    std::ofstream(path, std::ios::binary) << Wave(2, 8000, 8, 1);
    player.LoadFromFile(path);
    EXPECT_EQ(player.WaveData().Bytes(), Wave(2, 8000, 8, 1));
    // An empty path, like a null stream below, empties the player without an error.
    player.LoadFromFile("");
    EXPECT_EQ(player.WaveData().Size(), 0);
    Load(player, sound);
    player.LoadFromStream(nullptr);
    EXPECT_EQ(player.WaveData().Size(), 0);
}

// The real output on a machine that may have no sound device: neither an
// error nor a hang.
TEST(WavePlayerSmoke, RealOutputPlaysWithoutADevice)
{
    TSoundOutput* previous = SetSoundOutput(nullptr);
    {
        // The inner block destroys the player while the real output is still set.
        TqvWavePlayer player;
        Load(player, Wave(0.2, 8000, 8, 1));
        QElapsedTimer clock;
        clock.start();
        player.SetActive(true);
        QTest::qWait(300);
        player.PlayTempFile();
        QTest::qWait(100);
        player.SetActive(false);
        EXPECT_LT(clock.elapsed(), 5000);
    }
    SetSoundOutput(previous);
}
