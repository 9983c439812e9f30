// What the User Information dialog tells of the server field as the user types it: the port
// a pass will use, and whether the server is this machine.
#pragma once

#include <string>

#include "core/mail_protocol.h"
#include "mail/pop3_account.h"

// The port line for the server field as typed (blanks around it ignored) under protocol
// and security, in the shown language: the protocol's default when the field names no port (or one
// that cannot be read: a pass says what is wrong with it), a note when the port typed is one of the
// other protocol's (told of, never changed behind the user's back), else the port as typed.
std::string PortNote(MailProtocol protocol, Security security, const std::string& serverField);
// The same for the settings names ("pop3", "imap"; "none", "starttls", "tls"), read as the
// settings file reads them; "" for a name it does not know.
std::string PortNote(const std::string& protocolName, const std::string& securityName,
                     const std::string& serverField);

// Whether the password goes over the network unencrypted: security "none" to a server that
// is not this machine.
bool PasswordTravelsInClear(const std::string& securityName, const std::string& serverField);

// Whether the server field names this machine: localhost or a loopback address, with or
// without a port. A password sent there unencrypted never leaves it.
bool IsLoopbackServer(const std::string& serverField);
