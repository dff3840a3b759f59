// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// One completed run on its way to the central store: the phone's record, that run's own
// results in the results file's form, where and when it completed, and the id made for it
// once, at completion (so a send repeated after a lost reply is known as the same run).
struct CentralRun {
    QString runId;
    QString bench;
    QString deviceId;
    QString manufacturer;
    QString model;
    QString imei;
    QString serial;
    QDateTime completedAt; // UTC, milliseconds
    QByteArray results;    // compact JSON array of one-member objects
};
