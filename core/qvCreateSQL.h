#pragma once

#include "platform/Stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Builds the text of simple select, insert, update and delete statements with
// quoted values; blobs go as "?" places filled from streams.
class TqvCreateSql {
public:
    void Select(const std::string& table);
    void Insert(const std::string& table);
    void Update(const std::string& table);
    void Delete(const std::string& table);

    void AddField(const std::string& field);
    void AddValue(const std::string& field, const std::string& value);
    void AddCharValue(const std::string& field, std::int64_t value);
    void AddIntValue(const std::string& field, std::int64_t value);
    // The stream is not owned; it must live until the statement has run.
    void AddParam(const std::string& field, TStream* stream);

    void Where(const std::string& field, const std::string& op, const std::string& value);
    void AddWhere(const std::string& connector, const std::string& field, const std::string& op,
                  const std::string& value);
    void WhereInt(const std::string& field, const std::string& op, std::int64_t value);
    void AddWhereInt(const std::string& connector, const std::string& field, const std::string& op,
                     std::int64_t value);
    void WhereRaw(const std::string& field, const std::string& op, const std::string& expression);
    void AddWhereRaw(const std::string& connector, const std::string& field, const std::string& op,
                     const std::string& expression);
    void WhereIn(const std::string& field, const std::string& subSelect);
    void AddWhereIn(const std::string& connector, const std::string& field, const std::string& subSelect);
    void OrderBy(const std::string& fields);

    std::string GetSql() const;
    // Nothing when no AddParam was made.
    const std::vector<TStream*>* GetParams() const { return m_params.get(); }

    // Doubles every apostrophe of a value for a quoted SQL text.
    static std::string Quote(const std::string& value);

private:
    enum Kind { kSelect = 0, kInsert = 1, kUpdate = 2, kDelete = 3 };
    void Start(Kind kind, const std::string& head);
    void AppendCondition(const std::string& connector, const std::string& condition);

    Kind m_kind = kSelect;
    std::string m_head;
    std::string m_fields;
    std::string m_values;
    std::string m_where;
    std::string m_orderBy;
    std::unique_ptr<std::vector<TStream*>> m_params;
};

// A statement text with the quoted values of its password and e-mail columns
// (and of settings rows keyed by such a name) replaced by "***", for texts that
// may leave the program in a crash report.
std::string RedactSqlSecrets(const std::string& statementText);
