/*
 * Counts of freed fake packages show who owns a package at each step: the queue until Pop, then
 * whoever holds the popped pointer. A popped package goes with its holder, while Clear and the
 * queue's destructor free what is still inside. The second test looks up link error texts by key
 * for languages 1 to 4 and compares them as Windows-1252 bytes.
 */
#include "core/LinkErrorTable.h"
#include "core/PackageQueue.h"
#include "platform/Exception.h"
#include "platform/Win1252.h"
#include "tests/core/FakePollingThread.h"

#include <gtest/gtest.h>

TEST(PackageQueue, FirstInFirstOutAndFreesWhatItHolds)
{
    // The counter is shared by every test that uses fake packages, so it has to start from zero
    // here.
    test::FakePackagesFreed = 0;
    auto queue = std::make_unique<TPackageQueue>();
    EXPECT_THROW(queue->Pop(), Exception);
    for (int i = 1; i <= 4; ++i)
        queue->Push(test::MakeFakePackage(i));
    EXPECT_EQ(queue->Count(), 4);
    {
        // Package 1 is held until the closing brace, while package 2 is a temporary that dies at
        // the end of its own statement. So the count is 1 inside the block and 2 after it.
        const PackagePtr first = queue->Pop();
        EXPECT_EQ(test::FakePackageValue(first), 1);
        EXPECT_EQ(test::FakePackageValue(queue->Pop()), 2);
        EXPECT_EQ(test::FakePackagesFreed, 1); // the one popped and dropped
    }
    EXPECT_EQ(test::FakePackagesFreed, 2);
    // Packages 3 and 4 were never popped, so clearing adds two frees: 2 + 2 = 4.
    queue->Clear();
    EXPECT_EQ(queue->Count(), 0);
    EXPECT_EQ(test::FakePackagesFreed, 4);
    queue->Lock();
    queue->Push(test::MakeFakePackage()); // re-entrant: the holder pushes
    queue->Unlock();
    // One package is still queued when the queue goes, and the destructor has to free it: 4 + 1 =
    // 5.
    queue.reset();
    EXPECT_EQ(test::FakePackagesFreed, 5);
}

TEST(LinkErrorTable, RowsInEveryLanguage)
{
    // Pins the size of the table, so a row added or dropped fails here and calls for a look at the
    // cases below.
    ASSERT_EQ(LinkErrorTableRows, 8);
    const struct {
        const char* key;
        int language;
        const char* utf8;
    } cases[] = {
        {"ERRO_CONEXÃO_SERVIDOR", 1, "Não foi possível estabelecer conexão com o servidor"},
        {"erro_conexão_servidor", 4, "Il n’a pas été possible d’établir la connexion avec le serveur"},
        {"ERRO_RECEBENDO_DADOS", 4, "Il n’a pas été possible de recevoir les données du serveur"},
        {"ERRO_INICIANDO_SERVIDOR_PORTA", 3,
         "No fue posible iniciar el servidor en la comunicación %i. Verifique si el Tavrol ya no está abierto."},
        {"ERRO_INICIANDO_SERVIDOR_PORTA", 4,
         "Il n’a pas été possible d’initialiser la communication à la porte %i. Vérifiez si Tavrol n’est pas "
         "déjà ouvert."},
        {"CONEXÃO_PERDIDA", 2, "Connection with the Tavrol was lost"},
        {"CONEXÃO_PERDIDA", 4, "La connexion avec Tavrol a été coupée"},
        {"ERRO_ENVIANDO_DADOS", 4, "Il n’a pas été possible d’envoyer les données à Tavrol"},
        {"TEMPO_ESGOTADO", 4, "Délai d'attente expiré"},
        {"ERRO_INICIANDO_SERVIDOR", 1, "Não foi possível iniciar servidor"},
        {"PORTA_INVALIDA", 1, "A porta %i do servidor não é válida: informe uma porta de 1 a 65535"},
        {"PORTA_INVALIDA", 2, "The server's port %i is not valid: give a port from 1 to 65535"},
        {"PORTA_INVALIDA", 3, "El puerto %i del servidor no es válido: indique un puerto de 1 a 65535"},
        {"PORTA_INVALIDA", 4, "Le port %i du serveur n’est pas valide : indiquez un port de 1 à 65535"},
    };
    for (const auto& c : cases) {
        // The literals are UTF-8 and are converted before the lookup and the comparison. The
        // lower-case key in the second case shows that the lookup ignores case, for the accented
        // letter too.
        const Language language(LinkErrorTable, LinkErrorTableRows, c.language);
        EXPECT_EQ(language.Text(win1252::FromUtf8(c.key)), win1252::FromUtf8(c.utf8)) << c.key << c.language;
    }
}
