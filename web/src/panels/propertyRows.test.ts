import { describe, expect, it } from 'vitest';
import { formatColor, readCapabilityRows, unitRows } from './propertyRows';

const unit = {
  unit_id: 'u1',
  text: 'Hello',
  bbox: { x0: 20, y0: 248, x1: 80.456, y1: 262 },
  origin: [20, 250],
  font_name: 'Helvetica',
  font_size: 12,
  color: 0xff0000,
  opacity: 0.5,
  capabilities: [],
};

describe('properties', () => {
  it('shows font, size, colour, opacity and box in readable form', () => {
    const rows = Object.fromEntries(unitRows(unit).map((r) => [r.label, r.value]));
    expect(rows).toMatchObject({
      字体: 'Helvetica',
      字号: '12 pt',
      颜色: '#ff0000',
      不透明度: '50%',
      位置: 'x 20, y 248',
      尺寸: '60.46 × 14 pt',
    });
    const bare = Object.fromEntries(unitRows({ unit_id: 'u' }).map((r) => [r.label, r.value]));
    expect(bare).toMatchObject({ 字体: '未知', 字号: '未知', 颜色: '未知', 位置: '未知' });
  });

  it.each([
    [0, '#000000'],
    [0x0a0b0c, '#0a0b0c'],
    [0x1000000, null],
    [-1, null],
    [1.5, null],
    ['#fff', null],
  ])('colour %j -> %s', (value, text) => {
    expect(formatColor(value)).toBe(text);
  });

  it('lists what may be changed with the reason, leaving out what is not named', () => {
    expect(
      readCapabilityRows({
        revision: 'r',
        properties: {
          font_size: { status: 'editable' },
          color: { status: 'unsupported', reason: 'pattern fill' },
          opacity: { status: 'new_status' },
        },
      }),
    ).toEqual([
      { label: '字号', value: '可编辑' },
      { label: '颜色', value: '不支持', note: 'pattern fill' },
      { label: '不透明度', value: '未知' },
    ]);
    expect(readCapabilityRows({ revision: 'r', properties: {} })).toEqual([]);
  });
});
