# -*- coding: utf-8 -*-
"""Writes every task's result per host, and the play recap, to the JSON file named by
QUILLMARK_TEST_RESULTS, for the tests of the quillmark.devices collection to read back."""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import json
import os

from ansible.plugins.callback import CallbackBase

DOCUMENTATION = r'''
name: record_results
type: aggregate
short_description: Records task results and the recap as JSON for tests
description:
  - Writes the results of every task and the play recap to the file named by C(QUILLMARK_TEST_RESULTS).
requirements:
  - enabled in the configuration
'''


class CallbackModule(CallbackBase):
    CALLBACK_VERSION = 2.0
    CALLBACK_TYPE = 'aggregate'
    CALLBACK_NAME = 'record_results'
    CALLBACK_NEEDS_ENABLED = True

    def __init__(self):
        super(CallbackModule, self).__init__()
        self.tasks = []

    def _record(self, result, status):
        self.tasks.append(dict(task=result._task.get_name(), host=result._host.get_name(), status=status,
                               result=result._result))

    def v2_runner_on_ok(self, result):
        self._record(result, 'ok')

    def v2_runner_on_failed(self, result, ignore_errors=False):
        self._record(result, 'ignored' if ignore_errors else 'failed')

    def v2_runner_on_skipped(self, result):
        self._record(result, 'skipped')

    def v2_runner_on_unreachable(self, result):
        self._record(result, 'unreachable')

    def v2_playbook_on_stats(self, stats):
        recap = dict((host, stats.summarize(host)) for host in sorted(stats.processed.keys()))
        with open(os.environ['QUILLMARK_TEST_RESULTS'], 'w') as out:
            json.dump(dict(tasks=self.tasks, stats=recap), out, default=str)
