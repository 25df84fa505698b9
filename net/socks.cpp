/*
 * Builds SOCKS5 and SOCKS4 request packets and runs the client side of each handshake on a
 * connected socket, returning the first failure as an Error. SOCKS5 is a small state machine: Run
 * calls Step until done or failed. Each step writes one packet or reads one reply, then moves on
 * through Enter, which also traces the transition. Replies are read only as far as their own
 * lengths, so once kNone is returned the socket carries only the service's bytes.
 */
#include "net/socks.h"

#include <array>

#include "net/socket_io.h"

namespace net::socks {

std::string_view ErrorName(Error error) {
  switch (error) {
    case Error::kNone:
      return "none";
    case Error::kGreetingNotWritten:
      return "greeting not written";
    case Error::kMethodReplyClosed:
      return "proxy closed before choosing a method";
    case Error::kMethodReplyFailed:
      return "method choice could not be read";
    case Error::kMethodReplyShort:
      return "method choice cut short";
    case Error::kNoAcceptableMethod:
      return "no acceptable authentication method";
    case Error::kAuthNotWritten:
      return "authentication not written";
    case Error::kAuthReplyMissing:
      return "no authentication status";
    case Error::kHostTooLong:
      return "host name longer than 255 bytes";
    case Error::kConnectNotWritten:
      return "connect request not written";
    case Error::kConnectReplyShort:
      return "connect reply cut short";
    case Error::kConnectRefused:
      return "connect refused by the proxy";
    case Error::kBadAddressType:
      return "connect reply with an unknown address type";
    case Error::kRequestNotWritten:
      return "SOCKS4 request not written";
    case Error::kReplyShort:
      return "SOCKS4 reply cut short";
    case Error::kRejected:
      return "SOCKS4 request rejected";
  }
  return "unknown";
}

// Only a method choice lost to an error or time-out before any byte maps to -1; every other
// failure, and kNone, gives 0.
int ResultCode(Error error) { return error == Error::kMethodReplyFailed ? -1 : 0; }

namespace {

void AppendPort(std::string& packet, std::uint16_t port) {
  // Big-endian, as both protocols send ports: 8080 gives 0x1F then 0x90.
  packet.push_back(static_cast<char>(port >> 8));
  packet.push_back(static_cast<char>(port & 0xff));
}

}  // namespace

// Greeting (RFC 1928, section 3). Both methods are always offered, so a proxy that
// wants a password can ask for one even when none is set.
//   +-----+----------+----------+----------+
//   | VER | NMETHODS | METHOD 0 | METHOD 1 |
//   +-----+----------+----------+----------+
//   | 05  |    02    | 00 none  | 02 u/p   |
//   +-----+----------+----------+----------+
std::string Socks5Greeting() { return std::string("\x05\x02\x00\x02", 4); }

// User/password sub-negotiation (RFC 1929, section 2).
//   +-----+------+----------+------+----------+
//   | VER | ULEN |  UNAME   | PLEN |  PASSWD  |
//   +-----+------+----------+------+----------+
//   | 01  |  1   | 0 to 255 |  1   | 0 to 255 |
//   +-----+------+----------+------+----------+
std::string Socks5AuthRequest(std::string_view user, std::string_view password) {
  // An empty user and password give the three bytes 01 00 00.
  std::string packet;
  packet.push_back('\x01');
  packet.push_back(static_cast<char>(user.size() & 0xff));
  packet.append(user);
  packet.push_back(static_cast<char>(password.size() & 0xff));
  packet.append(password);
  return packet;
}

// Connect request with a domain name (RFC 1928, sections 4 and 5): the proxy
// resolves the service's name itself.
//   +-----+-----+-------+------+----------+----------+----------+
//   | VER | CMD |  RSV  | ATYP | DST.LEN  | DST.ADDR | DST.PORT |
//   +-----+-----+-------+------+----------+----------+----------+
//   | 05  | 01  |  00   |  03  |    1     | 1 to 255 |    2     |
//   +-----+-----+-------+------+----------+----------+----------+
std::string Socks5ConnectRequest(std::string_view host, std::uint16_t port) {
  std::string packet("\x05\x01\x00\x03", 4);
  // Socks5Client refuses a host over 255 bytes before building this packet, so there the length
  // byte holds the whole size.
  packet.push_back(static_cast<char>(host.size() & 0xff));
  packet.append(host);
  AppendPort(packet, port);
  return packet;
}

// SOCKS4 connect request; the service's address was resolved locally.
//   +----+----+----+----+----+----+----+----+----+----+....+----+
//   | VN | CD | DSTPORT |      DSTIP        | USERID       |NULL|
//   +----+----+----+----+----+----+----+----+----+----+....+----+
//   | 04 | 01 |    2    |        4          |  variable    | 00 |
//   +----+----+----+----+----+----+----+----+----+----+....+----+
std::string Socks4ConnectRequest(std::uint16_t port, in_addr address, std::string_view user) {
  std::string packet("\x04\x01", 2);
  AppendPort(packet, port);
  // s_addr is already in network order, so its four bytes are copied as they lie in memory.
  const auto* ip = reinterpret_cast<const unsigned char*>(&address.s_addr);  // network order
  packet.append(reinterpret_cast<const char*>(ip), 4);
  packet.append(user);
  // The NUL ends the user id; an empty user sends the NUL alone.
  packet.push_back('\0');
  return packet;
}

namespace {

class Socks5Client {
 public:
  Socks5Client(int fd, std::string_view user, std::string_view password, std::string_view host,
               std::uint16_t port, std::chrono::milliseconds timeout, const Trace& trace)
      : fd_(fd),
        user_(user),
        password_(password),
        host_(host),
        port_(port),
        timeout_(timeout),
        trace_(trace) {}

  // Every state before kDone or kFailed has a step that moves forward or fails, and no step
  // re-enters its own state, so the loop ends.
  Error Run() {
    while (state_ != State::kDone && state_ != State::kFailed) Step();
    return error_;
  }

 private:
  enum class State { kGreeting, kMethodChoice, kAuth, kAuthStatus, kConnect, kConnectReply, kDone, kFailed };

  static std::string_view StateName(State state) {
    static constexpr std::array<std::string_view, 8> names = {
        "greeting", "method choice", "authentication", "authentication status",
        "connect",  "connect reply", "done",           "failed"};
    // The names follow the enumerators' order, so the cast indexes them directly. A new state
    // needs a name in the same place.
    return names[static_cast<std::size_t>(state)];
  }

  // The one place the state changes, so a trace shows the whole path taken.
  void Enter(State next, Error error = Error::kNone) {
    if (trace_) {
      std::string line = "socks5: ";
      line.append(StateName(state_)).append(" -> ").append(StateName(next));
      if (error != Error::kNone) line.append(" (").append(ErrorName(error)).append(")");
      trace_(line);
    }
    state_ = next;
    // Each successful move resets error_ to kNone, so Run returns the error of the last move only.
    error_ = error;
  }
  void Fail(Error error) { Enter(State::kFailed, error); }

  // A write ended by a closed peer, an error or a time-out all count as failure.
  bool Send(const std::string& packet) { return WriteAll(fd_, packet, timeout_) == IoStatus::kOk; }

  void Step() {
    switch (state_) {
      case State::kGreeting:
        if (!Send(Socks5Greeting())) return Fail(Error::kGreetingNotWritten);
        return Enter(State::kMethodChoice);
      case State::kMethodChoice:
        return ReadMethodChoice();
      case State::kAuth:
        if (!Send(Socks5AuthRequest(user_, password_))) return Fail(Error::kAuthNotWritten);
        return Enter(State::kAuthStatus);
      case State::kAuthStatus: {
        // The status is not judged here: a proxy that refuses closes the
        // connection, and the connect reply then fails.
        std::array<unsigned char, 2> reply{};
        std::size_t count = 0;
        ReadExactly(fd_, reply.data(), reply.size(), timeout_, count);
        // A single byte is enough to move on.
        if (count == 0) return Fail(Error::kAuthReplyMissing);
        return Enter(State::kConnect);
      }
      case State::kConnect:
        // Checked here, so a long host fails only after any authentication has been sent.
        if (host_.size() > 255) return Fail(Error::kHostTooLong);
        if (!Send(Socks5ConnectRequest(host_, port_))) return Fail(Error::kConnectNotWritten);
        return Enter(State::kConnectReply);
      case State::kConnectReply:
        return ReadConnectReply();
      case State::kDone:
      case State::kFailed:
        return;
    }
  }

  void ReadMethodChoice() {
    std::array<unsigned char, 2> reply{};
    std::size_t count = 0;
    IoStatus status = ReadExactly(fd_, reply.data(), reply.size(), timeout_, count);
    // A time-out or socket error before any byte gives kMethodReplyFailed, which ResultCode turns
    // into -1.
    if (count == 0)
      return Fail(status == IoStatus::kClosed ? Error::kMethodReplyClosed : Error::kMethodReplyFailed);
    if (count < 2) return Fail(Error::kMethodReplyShort);
    if (reply[1] == 0xff) return Fail(Error::kNoAcceptableMethod);
    // Any method byte other than 0x02, including 0x00, goes straight to the connect request.
    Enter(reply[1] == 0x02 ? State::kAuth : State::kConnect);
  }

  // Reply (RFC 1928, section 6), read by the length it gives itself so that no
  // byte of the service's answer is taken for it:
  //   +-----+-----+-------+------+----------+----------+
  //   | VER | REP |  RSV  | ATYP | BND.ADDR | BND.PORT |
  //   +-----+-----+-------+------+----------+----------+
  //   | 05  | 00  |  00   | 1/3/4| variable |    2     |
  //   +-----+-----+-------+------+----------+----------+
  void ReadConnectReply() {
    // Room for the longest reply: 4 header bytes, a length byte, a 255-byte name and 2 port bytes.
    std::array<unsigned char, 4 + 1 + 255 + 2> reply{};
    std::size_t count = 0;
    ReadExactly(fd_, reply.data(), 4, timeout_, count);
    if (count < 2) return Fail(Error::kConnectReplyShort);
    // The reply code is judged once two bytes are in, so a refusal cut short is still reported as
    // refused.
    if (reply[1] != 0x00) return Fail(Error::kConnectRefused);
    if (count < 4) return Fail(Error::kConnectReplyShort);
    std::size_t rest = 0;
    switch (reply[3]) {
      case 0x01:
        // An IPv4 address and port: 6 more bytes, 10 in all with the header.
        rest = 4 + 2;
        break;
      case 0x04:
        rest = 16 + 2;
        break;
      case 0x03:
        // For a name, its length byte lands in reply[4]; a 9-byte name leaves 11 more bytes to
        // read.
        if (ReadExactly(fd_, reply.data() + 4, 1, timeout_, count) != IoStatus::kOk)
          return Fail(Error::kConnectReplyShort);
        rest = std::size_t{reply[4]} + 2;
        break;
      default:
        return Fail(Error::kBadAddressType);
    }
    // The rest is read at offset 5 for every type and only consumed, never examined. A 255-byte
    // name ends exactly at the array's end (5 + 257 = 262).
    if (ReadExactly(fd_, reply.data() + 5, rest, timeout_, count) != IoStatus::kOk)
      return Fail(Error::kConnectReplyShort);
    Enter(State::kDone);
  }

  int fd_;
  std::string user_, password_, host_;
  std::uint16_t port_;
  std::chrono::milliseconds timeout_;
  // A reference, not a copy: the Trace given to the handshake must live until Run returns.
  const Trace& trace_;
  State state_ = State::kGreeting;
  Error error_ = Error::kNone;
};

}  // namespace

Error Socks5Handshake(int fd, std::string_view user, std::string_view password, std::string_view host,
                      std::uint16_t port, std::chrono::milliseconds timeout, const Trace& trace) {
  return Socks5Client(fd, user, password, host, port, timeout, trace).Run();
}

Error Socks4Handshake(int fd, std::uint16_t port, in_addr address, std::string_view user,
                      std::chrono::milliseconds timeout, const Trace& trace) {
  // Traces a failure before returning it, matching the SOCKS5 transition lines.
  auto fail = [&](Error error) {
    if (trace) trace(std::string("socks4: ") + std::string(ErrorName(error)));
    return error;
  };
  if (WriteAll(fd, Socks4ConnectRequest(port, address, user), timeout) != IoStatus::kOk)
    return fail(Error::kRequestNotWritten);
  // Reply: VN (00), CD (5A granted, 5B-5D refused), DSTPORT (2), DSTIP (4).
  std::array<unsigned char, 8> reply{};
  std::size_t count = 0;
  // Its status is not checked: the byte count decides, and two bytes are enough to reach the grant
  // code.
  ReadExactly(fd, reply.data(), reply.size(), timeout, count);
  if (count < 2) return fail(Error::kReplyShort);
  // Any code but 0x5A counts as rejected; the reply's port and address bytes are read but not
  // used.
  if (reply[1] != 0x5a) return fail(Error::kRejected);
  if (trace) trace("socks4: granted");
  return Error::kNone;
}

}  // namespace net::socks
