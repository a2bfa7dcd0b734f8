/*
 * Supplies the messages for a failed, lost or timed-out server connection, as constant rows that a
 * Language searches by key. Nothing writes to the rows after the build, so several threads can
 * read the one array without a lock. Two keys contain the single byte C3, a capital A with tilde
 * in Windows-1252; a caller has to pass that same byte, as a key written in UTF-8 has two bytes
 * there and would not match. The rows that name a port carry one %i in each language, so a changed
 * translation must keep exactly one, for an integer.
 */
#include "core/LinkErrorTable.h"

#include <iterator>

// Windows-1252 bytes: key, Brazilian Portuguese, English, Spanish, French.
const LanguageTable LinkErrorTable[] = {
    {{"ERRO_CONEX\xC3O_SERVIDOR",
      "N\xE3o foi poss\xEDvel estabelecer conex\xE3o com o servidor",
      "It was not possible to establish connection with the server",
      "No fue posible establecer conexi\xF3n con el servidor",
      "Il n\x92" "a pas \xE9t\xE9 possible d\x92\xE9tablir la connexion avec le serveur"}},
    {{"ERRO_RECEBENDO_DADOS",
      "N\xE3o foi poss\xEDvel receber dados do servidor",
      "It was not possible to receive data from the server",
      "No fue posible recibir datos del servidor",
      "Il n\x92" "a pas \xE9t\xE9 possible de recevoir les donn\xE9" "es du serveur"}},
    {{"ERRO_INICIANDO_SERVIDOR",
      "N\xE3o foi poss\xEDvel iniciar servidor",
      "It was not possible to start the server",
      "No fue posible iniciar el servidor",
      "Il n\x92" "a pas \xE9t\xE9 possible d\x92initialiser le serveur"}},
    {{"ERRO_INICIANDO_SERVIDOR_PORTA",
      "N\xE3o foi poss\xEDvel iniciar comunica\xE7\xE3o na porta %i. Verifique se o Tavrol j\xE1 n\xE3o est\xE1 aberto.",
      "It was not possible to start the communication on port %i. Verifies if the Tavrol already is not opened.",
      "No fue posible iniciar el servidor en la comunicaci\xF3n %i. Verifique si el Tavrol ya no est\xE1 abierto.",
      "Il n\x92" "a pas \xE9t\xE9 possible d\x92initialiser la communication \xE0 la porte %i. V\xE9rifiez si Tavrol n\x92" "est pas d\xE9j\xE0 ouvert."}},
    {{"CONEX\xC3O_PERDIDA",
      "A conex\xE3o com o Tavrol foi perdida",
      "Connection with the Tavrol was lost",
      "La conexi\xF3n con el Tavrol fue perdida",
      "La connexion avec Tavrol a \xE9t\xE9 coup\xE9" "e"}},
    {{"ERRO_ENVIANDO_DADOS",
      "N\xE3o foi poss\xEDvel enviar dados ao Tavrol",
      "It was not possible to send data to Tavrol",
      "No fue posible enviar datos al Tavrol",
      "Il n\x92" "a pas \xE9t\xE9 possible d\x92" "envoyer les donn\xE9" "es \xE0 Tavrol"}},
    {{"TEMPO_ESGOTADO",
      "Tempo de espera esgotado",
      "Wait time exceeded",
      "Tiempo de espera agotado",
      "D\xE9lai d'attente expir\xE9"}},
    // A server's port from the data file that no connection can have.
    {{"PORTA_INVALIDA",
      "A porta %i do servidor n\xE3o \xE9 v\xE1lida: informe uma porta de 1 a 65535",
      "The server's port %i is not valid: give a port from 1 to 65535",
      "El puerto %i del servidor no es v\xE1lido: indique un puerto de 1 a 65535",
      "Le port %i du serveur n\x92" "est pas valide : indiquez un port de 1 \xE0 65535"}},
};

// Gives 8 for the rows above and follows the array when rows are added or removed. std::size
// accepts a real array but not a bare pointer, so a wrong argument stops the build instead of
// giving a wrong count. Its result is an unsigned size_t; the cast makes the narrowing to the
// 32-bit signed count that Language takes explicit.
const std::int32_t LinkErrorTableRows = static_cast<std::int32_t>(std::size(LinkErrorTable));
