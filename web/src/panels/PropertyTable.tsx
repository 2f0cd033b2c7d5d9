// One table of the properties panel: a caption over rows of a label, a value and a note.
import type { PropertyRow } from './propertyRows';

export function PropertyTable({ caption, rows }: { caption: string; rows: PropertyRow[] }) {
  return (
    <table className="properties-panel__table">
      <caption>{caption}</caption>
      <tbody>
        {rows.map((row) => (
          <tr key={row.label}>
            <th scope="row">{row.label}</th>
            <td>
              {row.value}
              {row.note && <div className="panel__muted">{row.note}</div>}
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
