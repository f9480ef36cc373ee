// JSX without a React import: the automatic import supplies it.
export default function Badge({ n }) {
  return <b title={`n=${n}`}>{n > 9 ? '9+' : n}</b>;
}
