#pragma once
// The PC's DNS servers, for the advanced settings' SameToPC: the IPv4 "nameserver" lines of the
// resolver configuration, in order. A server on loopback is a local stub resolver (for example
// 127.0.0.53 of systemd-resolved) that a device cannot reach; in its place come the upstream
// servers of the stub's own file. IPv6 servers are skipped.
//
// The files are settings: section [Network] of Config.ini, keys ResolvConf (default
// /etc/resolv.conf) and UpstreamResolvConf (default /run/systemd/resolve/resolv.conf);
// QUILLMARK_RESOLVCONF and QUILLMARK_UPSTREAMRESOLVCONF override them.
#include "base/Ipv4Address.h"

#include <QList>
#include <QString>

struct ResolverFiles {
    QString resolvConf;
    QString upstreamResolvConf;
};

ResolverFiles resolverFiles();

// The servers, without repeats; empty when the files name none (or cannot be read).
QList<Ipv4Word> pcDnsServers(const ResolverFiles &files = resolverFiles());

// The IPv4 servers of one file's text, loopback ones included.
QList<Ipv4Word> nameserversOf(const QByteArray &text);
