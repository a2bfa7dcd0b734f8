// Opening a data file of 1,000 servers in 100 groups, 5,000 GPRS instruments
// and 2,000 alarm rules and loading all of it (groups, servers, every GPRS
// server's instruments and rules), against the sqlite3 shell reading every
// table of the same file whole once ("select * from" each, piped in, its
// output going to /dev/null). Prints both times (the median of several
// rounds, the shell's start included), their ratio and the statements our
// load ran (from the connection's log); each aim beside its figure, and
// whether it was met.
#include "core/EstruturaAlarmesGprs.h"
#include "core/GrupoServidorList.h"
#include "core/Language.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorList.h"
#include "core/UConfiguracao.h"
#include "core/qvSqliteApi.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kGroups = 100;
constexpr int kLocalServers = 500;
constexpr int kGprsServers = 500;
constexpr int kInstrumentsPerGprs = 10;
constexpr int kRules = 2000;
// An odd number of rounds gives the median a true middle value: with 5, the third smallest.
constexpr int kRounds = 5;
constexpr double kAimRatio = 2.0;
constexpr double kAimMilliseconds = 100.0;
using Clock = std::chrono::steady_clock;

const LanguageTable kNoTexts[] = {{{"", "", "", "", ""}}};

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const char* Met(bool met)
{
    return met ? "met" : "NOT met";
}

// Takes its vector by value, so sorting leaves the caller's rounds in the order they ran. The list
// must not be empty. With an even count the upper of the two middle values is returned.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Turns a failed statement into an exception, which unwinds to main's handler, so the callers need
// no checks of their own.
void Run(TqvSqliteQuery& query, const std::string& statement)
{
    if (!query.Execute(statement))
        throw std::runtime_error(query.GetLastErrorDetail());
}

void BuildFile(const std::string& path, const Language& language)
{
    {
        // The scope closes this connection before the raw one below opens the same file. Opening
        // through TManipulaDadosDB is what provides the tables: nothing here creates them, and the
        // inserts rely on their column order.
        TManipulaDadosDB made(&language);
        if (!made.Open(path))
            throw std::runtime_error(made.GetLastError());
    }
    TqvSqliteServer connection("", kEngineLibraryName);
    if (!connection.Connect(path))
        throw std::runtime_error(connection.GetLastError());
    TqvSqliteQuery query(connection);
    const TStoredTextCipher cipher;
    // One transaction holds all 11,100 inserts. Without it SQLite would commit each one
    // separately, and building the file would take far longer.
    Run(query, "BEGIN TRANSACTION");
    // The doubled quote is SQL's escape for an apostrophe, so group 1 is stored as Grupo d'1.
    for (int g = 1; g <= kGroups; ++g)
        Run(query, "insert into grupos values (" + std::to_string(g) + ", 'Grupo d''" + std::to_string(g) + "');");
    int instrument = 0;
    for (int s = 1; s <= kLocalServers + kGprsServers; ++s) {
        const std::string id = std::to_string(s);
        // The remainder spreads the servers evenly, ten to a group: server 1 goes to group 2,
        // server 99 to group 100, server 100 to group 1.
        Run(query, "insert into servidores values (" + id + ", " + std::to_string(s % kGroups + 1) + ", 'Servidor " +
                       id + "', '1');");
        if (s <= kLocalServers) {
            // Quotient and remainder by 250 keep the last two numbers within 0 to 249 and each
            // pair unique: server 249 gets 0 and 249, server 250 gets 1 and 0.
            Run(query, "insert into servidor_local values (" + id + ", '10.0." + std::to_string(s / 250) + "." +
                           std::to_string(s % 250) + "', 5005, 15, 'oper', '" + cipher.Encrypt("senha " + id) + "');");
            continue;
        }
        Run(query, "insert into servidor_gprs values (" + id + ", '+55 11 9" + id + "', 5, '35693803564" + id +
                       "', '');");
        for (int i = 0; i < kInstrumentsPerGprs; ++i) {
            ++instrument;
            // The instrument number runs on across servers, while the third column restarts at 1
            // for each. The hex escape ends at the m, which is no hex digit, so the name holds the
            // single byte E2, a Latin-1 letter and not valid UTF-8.
            Run(query, "insert into instrumentos values (" + std::to_string(instrument) + ", " + id + ", " +
                           std::to_string(i + 1) + ", 12, 1, -1, 'C\xE2mara " + std::to_string(i) + "', 0);");
        }
    }
    for (int r = 1; r <= kRules; ++r) {
        const std::string id = std::to_string(r);
        // Spreads the rules over all instruments by integer division. With 5,000 instruments and
        // 2,000 rules, rule 1 targets instrument 1, rule 2 targets 3, rule 3 targets 6 and rule
        // 2,000 targets 4,998, so no target falls outside the stored numbers.
        const int target = (r - 1) * instrument / kRules + 1;
        Run(query, "insert into alarmeGprs values (" + id + ", " + std::to_string(target) + ", " + id +
                       ", '', 'Temperatura alta', '1');");
        Run(query, "insert into alarmeCondicao values (1, " + id + ", 3, 12, 5, 75, 0);");
    }
    Run(query, "COMMIT");
}

// One whole load; the number of objects made.
std::size_t Load(TManipulaDadosDB& db, const std::string& path)
{
    if (!db.Open(path))
        throw std::runtime_error(db.GetLastError());
    TGrupoServidorList groups;
    TServidorList servers;
    if (!db.LoadGroups(groups) || !db.LoadServers(servers))
        throw std::runtime_error(db.GetLastError());
    std::size_t objects = static_cast<std::size_t>(groups.Count() + servers.Count());
    TqvAlarmGprsList rules;
    // The servers must be loaded by now: both calls work on that list. With everything loaded the
    // total comes to 8,100 objects: 100 groups, 1,000 servers, 5,000 instruments and 2,000 rules.
    if (!db.LoadGprsInstruments(servers) || !db.LoadGprsAlarmsOfServers(servers, rules))
        throw std::runtime_error(db.GetLastError());
    for (std::int32_t i = 0; i < servers.Count(); ++i)
        objects += static_cast<std::size_t>(servers.Get(i)->Instruments.Count());
    objects += static_cast<std::size_t>(rules.Count());
    // Frees the rules by hand after they are counted. The list still holds the old pointers, so
    // nothing may read its entries from here on.
    for (std::int32_t i = 0; i < rules.Count(); ++i)
        delete rules.Get(i);
    return objects;
}

// How many statements one load runs, from the connection's log: lines are
// "date time - pid> text", a statement or the runner's farewell.
long LoggedStatements(const std::string& path, const std::string& logFile, const Language& language)
{
    {
        // The scope ends the connection before the log is read, so that what it writes on closing
        // is there too.
        TManipulaDadosDB db(&language, std::make_unique<TqvSqliteServer>(logFile, kEngineLibraryName));
        Load(db, path);
    }
    std::ifstream log(logFile);
    std::string text;
    long statements = 0;
    while (std::getline(log, text)) {
        // A line counts only if " - " starts nine characters before the ">", which leaves exactly
        // six for the process number. Continuation lines of a longer statement lack that prefix,
        // so the statement counts once. The test for less than 9 keeps the unsigned subtraction
        // from wrapping.
        const auto mark = text.find("> ");
        if (mark == std::string::npos || mark < 9 || text.compare(mark - 9, 3, " - ") != 0)
            continue;
        const std::string statement = text.substr(mark + 2);
        if (statement != "Delete lock in TqvSqliteQuery" && !statement.empty())
            ++statements;
    }
    return statements;
}

// "select * from" every table of the file, one statement a line.
std::string EveryTableWhole(const std::string& path)
{
    TqvSqliteServer connection("", kEngineLibraryName);
    if (!connection.Connect(path))
        throw std::runtime_error(connection.GetLastError());
    TqvSqliteQuery query(connection);
    Run(query, "select name from sqlite_master where type = 'table' order by name;");
    std::string script;
    // One line per table matters: main counts the newlines to report the number of tables.
    for (; !query.Eof(); query.Next())
        script += "select * from \"" + query.FieldAsString("name") + "\";\n";
    return script;
}

double TimeShell(const std::string& path, const std::string& script)
{
    const auto start = Clock::now();
    int input[2];
    if (pipe(input) != 0)
        throw std::runtime_error("pipe");
    const pid_t child = fork();
    if (child == 0) {
        dup2(input[0], 0);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        // The child must drop its copy of the write end too, or the shell would never see the end
        // of its input.
        close(input[0]);
        close(input[1]);
        execlp("sqlite3", "sqlite3", path.c_str(), static_cast<char*>(nullptr));
        // Reached only if the shell could not be started. _exit skips the parent's exit handlers
        // and buffered output, and 127 makes the status check below throw.
        _exit(127);
    }
    close(input[0]);
    std::size_t written = 0;
    // A pipe may accept only part of the script at a time, so the loop goes on from what was
    // written.
    while (written < script.size()) {
        const ssize_t n = write(input[1], script.data() + written, script.size() - written);
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    // Ends the shell's input. This must precede waitpid, or the shell would wait for more
    // statements and this process for the shell.
    close(input[1]);
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = Seconds(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the sqlite3 shell failed");
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Language language(kNoTexts, 1, 1);
    const auto dir = std::filesystem::temp_directory_path() / ("tavrol-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "sites.vwr").string();
    try {
        BuildFile(path, language);
        const long statements = LoggedStatements(path, (dir / "statements.log").string(), language);
        const std::string script = EveryTableWhole(path);
        std::vector<double> ours, shell;
        std::size_t objects = 0;
        // Our load and the shell take turns, so a change in the machine's load during the run
        // touches both sides.
        for (int round = 0; round < kRounds; ++round) {
            const auto start = Clock::now();
            {
                // The scope puts closing the file inside the measured time, as the shell's exit is
                // in its own.
                TManipulaDadosDB db(&language);
                objects = Load(db, path);
            }
            ours.push_back(Seconds(start));
            shell.push_back(TimeShell(path, script));
        }
        const auto tables = std::count(script.begin(), script.end(), '\n');
        const double milliseconds = Median(ours) * 1000;
        const double ratio = Median(ours) / Median(shell);
        std::printf("datafile load objects: %zu\n", objects);
        std::printf("datafile load statements: %ld\n", statements);
        std::printf("datafile open and load: %.1f ms (aim: under %.0f ms, %s)\n", milliseconds, kAimMilliseconds,
                    Met(milliseconds < kAimMilliseconds));
        std::printf("datafile sqlite3 shell, every table whole (%ld tables): %.1f ms\n", static_cast<long>(tables),
                    Median(shell) * 1000);
        std::printf("datafile load ratio: %.2f (aim: at most %.0f, %s)\n", ratio, kAimRatio, Met(ratio <= kAimRatio));
    } catch (const std::exception& e) {
        std::printf("datafile bench failed: %s\n", e.what());
        std::filesystem::remove_all(dir);
        return 1;
    }
    std::filesystem::remove_all(dir);
    // A missed aim shows only in the printed text; the exit code is 1 only when an exception was
    // caught.
    return 0;
}
