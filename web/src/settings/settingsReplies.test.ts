import { describe, expect, it } from 'vitest';
import { readDefaultPdfStatus, readTelemetryEnabled, readUpdateCheck } from './settingsReplies';

describe('readUpdateCheck', () => {
  it.each([
    [
      'no upgrade',
      { currentVersion: '4.2.1', upgrade: null },
      { currentVersion: '4.2.1', upgrade: null },
    ],
    [
      'an upgrade, its other keys ignored',
      {
        currentVersion: '4.2.1',
        upgrade: { version: '4.3.0', version_num: 40300, bundle: 'b', prompt: '修复', force: true },
      },
      { currentVersion: '4.2.1', upgrade: { version: '4.3.0', prompt: '修复', force: true } },
    ],
    [
      'an upgrade without notes',
      { currentVersion: '4.2.1', upgrade: { version: '5.0.0', force: false } },
      { currentVersion: '4.2.1', upgrade: { version: '5.0.0', prompt: '', force: false } },
    ],
    ['no current version', { upgrade: null }, undefined],
    [
      'an upgrade without a version',
      { currentVersion: '4.2.1', upgrade: { force: false } },
      undefined,
    ],
    [
      'an upgrade that does not say whether it is forced',
      { currentVersion: '1', upgrade: { version: '2' } },
      undefined,
    ],
    ['no upgrade key at all', { currentVersion: '4.2.1' }, undefined],
  ])('%s', (_name, reply, read) => {
    expect(readUpdateCheck(reply)).toEqual(read);
  });
});

describe('settings replies', () => {
  it('reads the usage statistics switch', () => {
    expect(readTelemetryEnabled({ enabled: false })).toBe(false);
    expect(readTelemetryEnabled({ enabled: 'yes' })).toBeUndefined();
  });

  it('reads the three default application states and nothing else', () => {
    expect(['default', 'other', 'unknown'].map(readDefaultPdfStatus)).toEqual([
      'default',
      'other',
      'unknown',
    ]);
    expect(readDefaultPdfStatus('Default')).toBeUndefined();
    expect(readDefaultPdfStatus(null)).toBeUndefined();
  });
});
