/*
 * Pins the exact SQL text that TqvCreateSql builds and the masking that RedactSqlSecrets applies
 * to statements bound for crash reports. A statement is opened with Select, Insert, Update or
 * Delete, then given fields, values and conditions, and read with GetSql. One builder runs through
 * the whole table of cases, so anything left over from an earlier statement would show up in the
 * next text. Blob parameters are kept apart from the text, which holds a question mark in their
 * place.
 */
#include "core/qvCreateSQL.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct BuildCase {
    const char* name;
    // A std::function and not a plain function pointer, because the parameter cases capture the
    // blob.
    std::function<void(TqvCreateSql&)> build;
    const char* sql;
};

} // namespace

TEST(CreateSql, BuildsEveryKindOfStatement)
{
    // Only its address is handed over and its content plays no part in the text. It is declared
    // before the cases because they refer to it.
    TMemoryStream blob;
    const BuildCase cases[] = {
        {"select all", [](TqvCreateSql& s) { s.Select("grupos"); }, "Select * from grupos;"},
        {"select fields",
         [](TqvCreateSql& s) {
             s.Select("servidores");
             s.AddField("id");
             s.AddField("max(id) as maxid");
         },
         "Select id, max(id) as maxid from servidores;"},
        {"settings read",
         [](TqvCreateSql& s) {
             s.Select("config_storage_blob");
             // The left side and the operator go into the text as they are, which allows a
             // function call here; only the value is quoted.
             s.Where("upper(Session)", "=", "CONFIGS");
             s.AddWhere("AND", "upper(Name)", "=", "VERSAO");
         },
         "Select * from config_storage_blob where upper(Session)='CONFIGS' AND upper(Name)='VERSAO';"},
        {"settings insert",
         [](TqvCreateSql& s) {
             s.Insert("config_storage_blob");
             s.AddValue("Session", "CONFIGS");
             s.AddValue("Name", "versao");
             s.AddValue("Value", "8");
         },
         "Insert into config_storage_blob (Session, Name, Value) values ('CONFIGS', 'versao', '8');"},
        {"quotes doubled",
         [](TqvCreateSql& s) {
             s.Update("grupos");
             s.AddValue("nome", "d'Ouro");
             // Written in quotes although the argument is a number, while AddIntValue leaves its
             // number bare.
             s.AddCharValue("ativo", 1);
             s.AddIntValue("ordem", -3);
             // Too large for 32 bits, so a narrowing on the way would change the text.
             s.WhereInt("id", "=", 5000000000LL);
             s.AddWhere("AND", "nome", "<>", "it's");
         },
         "Update grupos set nome='d''Ouro', ativo='1', ordem=-3 where id=5000000000 AND nome<>'it''s';"},
        {"raw and in",
         [](TqvCreateSql& s) {
             s.Select("servidores, servidor_local");
             // Raw conditions leave the right side unquoted, as a comparison of two columns needs.
             // A caller passing a literal has to quote it and double its inner quotes, as the
             // condition on nome does.
             s.WhereRaw("servidor_local.serv_id", "=", "servidores.id");
             s.AddWhereIn("AND", "id_grupo", "select id from grupos where nome='a'");
             s.AddWhereRaw("AND", "nome", "=", "'x''y'");
             s.OrderBy("nome");
         },
         "Select * from servidores, servidor_local where servidor_local.serv_id=servidores.id AND id_grupo in "
         "(select id from grupos where nome='a') AND nome='x''y' order by nome;"},
        {"delete",
         [](TqvCreateSql& s) {
             s.Delete("instrumentos");
             s.WhereIn("serv_id", "select id from servidores");
         },
         "Delete from instrumentos where serv_id in (select id from servidores);"},
        {"connector first",
         [](TqvCreateSql& s) {
             s.Delete("t");
             s.AddWhereInt("AND", "a", "=", 1);
         },
         "Delete from t where  AND a=1;"},
        {"params",
         [&](TqvCreateSql& s) {
             s.Insert("REGISTERS_BLOB");
             s.AddValue("SUBPATH", "a");
             s.AddParam("VALUE", &blob);
         },
         "Insert into REGISTERS_BLOB (SUBPATH, VALUE) values ('a', ?);"},
        {"update param",
         [&](TqvCreateSql& s) {
             s.Update("REGISTERS_BLOB");
             // The question mark keeps the place of the call among the values, here before n.
             s.AddParam("VALUE", &blob);
             s.AddIntValue("n", 2);
         },
         "Update REGISTERS_BLOB set VALUE=?, n=2;"},
        {"values ignored by select and delete",
         [](TqvCreateSql& s) {
             s.Delete("t");
             s.AddValue("a", "b");
             s.AddIntValue("c", 1);
         },
         "Delete from t;"},
    };
    TqvCreateSql sql;
    for (const auto& c : cases) {
        c.build(sql);
        EXPECT_EQ(sql.GetSql(), c.sql) << c.name;
    }
}

TEST(CreateSql, ParametersBelongToOneStatement)
{
    TqvCreateSql sql;
    TMemoryStream a, b;
    sql.Insert("t");
    // Without parameters the result is a null pointer and not an empty list, so callers have to
    // test it.
    EXPECT_EQ(sql.GetParams(), nullptr);
    sql.AddParam("x", &a);
    sql.AddParam("y", &b);
    ASSERT_NE(sql.GetParams(), nullptr);
    // The streams come in the order they were added, which is the order of the question marks, and
    // as the caller's own pointers.
    EXPECT_EQ(*sql.GetParams(), (std::vector<TStream*>{&a, &b}));
    // Opening a new statement drops the parameters of the old one.
    sql.Select("t");
    EXPECT_EQ(sql.GetParams(), nullptr);
}

TEST(CreateSql, RedactsSecretColumnsForCrashReports)
{
    // In an Insert the secret is found by position: senha is the sixth column, so the sixth value
    // is masked, and its doubled quote must not end it early. For config_storage_blob the entry's
    // name decides, so the Value of senhaprovisoria is masked and that of versao stays.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Update servidor_local set ip='10.0.0.1', usuario='adm', senha='c2VjcmV0' where serv_id=3;",
         "Update servidor_local set ip='10.0.0.1', usuario='adm', senha='***' where serv_id=3;"},
        {"Insert into servidor_local (serv_id, ip, porta, periodo, usuario, senha) values (3, 'h', 5005, 5, 'u', "
         "'it''s secret') (5) \ndatabase is locked",
         "Insert into servidor_local (serv_id, ip, porta, periodo, usuario, senha) values (3, 'h', 5005, 5, 'u', "
         "'***') (5) \ndatabase is locked"},
        {"Update configuracao set adm_name='Ana', adm_email='x@y', adm_password='p';",
         "Update configuracao set adm_name='Ana', adm_email='***', adm_password='***';"},
        {"Insert into config_storage_blob (Session, Name, Value) values ('CONFIGS', 'senhaprovisoria', '1234');",
         "Insert into config_storage_blob (Session, Name, Value) values ('CONFIGS', 'senhaprovisoria', '***');"},
        {"Update config_storage_blob set Session='CONFIGS', Name='versao', Value='8' where upper(Name)='VERSAO';",
         "Update config_storage_blob set Session='CONFIGS', Name='versao', Value='8' where upper(Name)='VERSAO';"},
        {"Select * from t where nome='unterminated", "Select * from t where nome='unterminated"},
    };
    // Text around the masked values has to come back unchanged, including the error message after
    // a statement and a literal whose closing quote is missing.
    for (const auto& c : cases)
        EXPECT_EQ(RedactSqlSecrets(c.in), c.out);
}
