/*
 * Turns a Qt socket error into the kind that TransacComm::SocketError acts on and the number it
 * prints, using only the arguments and no shared state.
 */
#include "comm/SocketErrorKind.h"

std::optional<TSocketErrorKind> SocketErrorKind(QAbstractSocket::SocketError error, TSocketStep step)
{
    // Tested before the step, or a failed lookup while connecting would come out as Connect.
    if (error == QAbstractSocket::HostNotFoundError)
        return TSocketErrorKind::Lookup;
    // With no kind, the link's handler skips SocketError and the error flag stays as it was.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return std::nullopt;
    switch (step) {
    case TSocketStep::Connecting:
        return TSocketErrorKind::Connect;
    case TSocketStep::Sending:
        return TSocketErrorKind::Send;
    case TSocketStep::Waiting:
        break;
    }
    if (error == QAbstractSocket::NetworkError || error == QAbstractSocket::SocketResourceError)
        return TSocketErrorKind::Receive;
    // SocketError then raises the flag but keeps the code.
    return TSocketErrorKind::General;
}

int WinsockCode(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return 10061;
    case QAbstractSocket::RemoteHostClosedError:
        return 10054;
    case QAbstractSocket::HostNotFoundError:
        return 11001;
    case QAbstractSocket::SocketAccessError:
        return 10013;
    case QAbstractSocket::SocketResourceError:
        return 10055;
    case QAbstractSocket::SocketTimeoutError:
        return 10060;
    case QAbstractSocket::NetworkError:
        return 10050;
    case QAbstractSocket::AddressInUseError:
        return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return 10045;
    // On 0 SocketError adds no Winsock line.
    default:
        return 0;
    }
}
